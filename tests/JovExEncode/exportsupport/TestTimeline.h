#pragma once
// Timelines of the export's tests: tracks of scripted file readers placed
// at given frames, at a given frame rate.

#include <vector>

#include "ScriptedFileReader.h"
#include "support/FakeTimeLinePlayer.h"

struct TimelineFile {
  INT start = 0;
  INT end = 0;  // exclusive
  platform::ComPtr<ScriptedFileReader> reader;
};

// A video format at the rate rate/scale frames a second.
platform::ComPtr<IRovaVideoInfo> VideoInfoAtRate(UINT rate, UINT scale, INT width = 1920, INT height = 1080);

platform::ComPtr<FakeTimeLinePlayer> MakeTimeline(const std::vector<std::vector<TimelineFile>>& tracks, UINT rate = 30,
                                                  UINT scale = 1);
