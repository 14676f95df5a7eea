#pragma once
// The recording a marker's still is re-created from: the file the timeline
// holds at the marker's track and frame, or the original recording behind
// it when that file is a proxy whose reader knows one; and the masks the
// player paints over that frame, which the still must show as well.

#include <optional>
#include <string>
#include <vector>

#include "RovaReaderControls.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"

// Masks in the pixels of a picture of the given size.
struct StillMasks {
  std::vector<MASK_INFO> masks;
  SIZE picture{0, 0};
};

struct SourceMovie {
  std::wstring path;
  // The marker's frame counted from the file's first frame.
  INT frameInFile = 0;
  // The masks of the timeline's file that cover the frame, on its picture;
  // none while the player paints no masks.
  StillMasks masks;
};

// Paths of the recordings compare as the Windows file system does.
bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b);

// nullopt, after the log line, when no file of the track holds the frame.
std::optional<SourceMovie> FindSourceMovie(IRovaTimeLineFilePlayer& player, INT track, INT frame, const CJovLog& log);
