#pragma once
// The recording a marker's still is re-created from: the file the timeline
// holds at the marker's track and frame, or the original recording behind
// it when that file is a proxy whose reader knows one.

#include <optional>
#include <string>

#include "RovaTimeLineFilePlayer.h"
#include "common/JovLog.h"

struct SourceMovie {
  std::wstring path;
  // The marker's frame counted from the file's first frame.
  INT frameInFile = 0;
};

// Paths of the recordings compare as the Windows file system does.
bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b);

// nullopt, after the log line, when no file of the track holds the frame.
std::optional<SourceMovie> FindSourceMovie(IRovaTimeLineFilePlayer& player, INT track, INT frame, const CJovLog& log);
