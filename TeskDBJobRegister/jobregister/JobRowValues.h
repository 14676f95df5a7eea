#pragma once
// The values of job rows that are derived from the job description rather
// than copied from it.

#include <optional>
#include <string>

#include "TeskDBRegisterJobInfo.h"

// The server and share part of a UNC host text ("\\server\share" of
// "\\server\share\folder"); a text of fewer than two parts whole.
std::wstring GetShareRoot(const std::wstring& host);

// The part of path after its last '\' or '/'.
std::wstring FileNamePart(const std::wstring& path);

// Two upper-case hexadecimal digits per mapped channel, in channel order;
// a channel count outside 0 to the map's size is taken as the nearest.
std::wstring ChannelMappingText(const RovaAudioChannelMapping& map);

// The name and file path a composite row carries for its type: an image
// file's name and path, or "MASK" and the mask's keyword; nothing for a
// type the job server does not know.
struct CompositeRowNames {
  std::wstring name;
  std::wstring path;
};
std::optional<CompositeRowNames> CompositeNames(const _TeskEncComposite& composite);

// The name of a thumbnail row: its file's name, or "Thumbnail" without one.
std::wstring StillName(const std::wstring& path);
