#pragma once
// How large the files of the checked channels will roughly be, and how long
// each channel runs: both count the frames that the channels' in/out ranges
// select from the files on the timeline.

#include <cstdint>
#include <string>
#include <vector>

#include "JovExEncode/timelinesections/TimelineSections.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"

// The channels of an export on their timeline.
struct ExportSelection {
  IRovaTimeLineFilePlayer* player = nullptr;
  std::vector<INT> channels;  // the checked ones
  ChannelInOutLists inOuts;   // by channel
};

// The frames the ranges of the given channels select.
std::int64_t SelectedFrames(const ExportSelection& selection, const std::vector<INT>& channels);

// A size as the page shows it: "B", "KB" and "MB" whole, "GB" and "TB" with
// one decimal.
std::wstring EstimatedSizeText(std::uint64_t bytes);

// The estimate from the preset's bitrates in bits a second: the selected
// seconds at their sum, with the container's and the encoder's usual
// overhead. Empty when the timeline has no frame rate.
std::wstring EstimateFromBitrate(const ExportSelection& selection, std::uint32_t bitrateSum, INT videoFormat,
                                 INT containerType, const void* containerRecord, INT h264Encoder);

// The estimate from the source files: each selected stretch at its file's
// bytes a frame. A file that cannot be opened adds nothing.
std::wstring EstimateFromSources(const ExportSelection& selection);

// The length of one channel's selection in milliseconds, logged.
INT GetChannelDurationMs(const ExportSelection& selection, INT channel, const CJovLog& log);
