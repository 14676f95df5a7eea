#pragma once
// The output formats a preset file can name, and how its container, video
// and audio identifiers select one. The container identifier picks a
// family; some families take the video and audio identifiers too, which
// must then match one format exactly.

#include <optional>

#include "TeskDBEncoderSetting.h"
#include "platform/com/Guid.h"

namespace presetfile {

// The settings group a format reads from "video", "audio" or "container".
enum class VideoGroup { None, Avc, Hevc, M2v, Wmv, Vfw, ProRes, DvdIso };
enum class AudioGroup { None, Aac, Wma, Pcm, OptionalAac, DvdIso };
enum class ContainerGroup { Mp4, Mpts, FileExtOnly, Hls, DvdIso };

struct PresetFormat {
  TeskEncoderTable table;
  VideoGroup video;
  INT videoCode;
  INT videoVariant;  // the Video for Windows codec or the ProRes variant
  AudioGroup audio;
  INT audioCode;
  ContainerGroup container;
  INT containerCode;
  const wchar_t* extension;  // the container record's starting FileExt
};

// Whether the container's family takes the video and audio identifiers.
bool NeedsStreamIdentifiers(const GUID& container);

// The format of a family that the container alone decides; none for any
// other container.
std::optional<PresetFormat> FormatOfContainer(const GUID& container);

// The format the three identifiers name together; none when no format
// matches.
std::optional<PresetFormat> FormatOfStreams(const GUID& container, const GUID& video, const GUID& audio);

}  // namespace presetfile
