#pragma once
// The seek bar as the header sees it: scripted heights and total, the view
// length and cursor it was given, and a window that records the messages
// posted to it.

#include <vector>

#include "JovFilePlayer/timeline/header/IHeaderSeekBar.h"
#include "support/MessageRecorder.h"

class FakeHeaderSeekBar final : public IHeaderSeekBar {
 public:
  INT headerBand = 27;
  INT rowBase = 23;
  INT waveformRow = 0;
  INT total = 0;
  INT64 viewLength = 0;
  INT cursor = -1;
  std::vector<INT64> viewLengths;
  std::vector<RecordedMessage> messages;
  MessageRecorder window{messages};

  INT GetHeaderBandHeight() override { return headerBand; }
  INT GetTrackRowBaseHeight() override { return rowBase; }
  INT GetWaveformRowHeight() override { return waveformRow; }
  INT GetTotalFrameCount() override { return total; }
  INT64 GetViewLength() const override { return viewLength; }
  void SetViewLength(INT64 frames) override {
    viewLength = frames;
    viewLengths.push_back(frames);
  }
  void SetCursorPosition(INT64 frame) override { cursor = static_cast<INT>(frame); }
  HWND GetWindow() override { return window.Handle(); }
};
