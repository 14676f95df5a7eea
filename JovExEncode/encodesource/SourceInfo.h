#pragma once
// What the encode process keeps of one job source: its path and IN/OUT
// (27 MHz ticks, -1 for not set), the optional crop and reader channel map,
// its overlays, and the frame and sample ranges the source stage works out.

#include <memory>
#include <string>
#include <vector>

#include "RovaReaderControls.h"
#include "platform/win/Types.h"

constexpr INT64 kEncodeTicksPerSecond = 27000000;

// Left and top inclusive, right and bottom exclusive.
struct EncodeCropRect {
  INT enable = 0;
  INT left = -1;
  INT top = -1;
  INT right = -1;
  INT bottom = -1;
  INT fit = 1;
};

struct _COMPOSITE_INFO {
  INT type = -1;
  std::wstring path;
  INT x = -1;
  INT y = -1;
  INT width = -1;
  INT height = -1;
  INT fit = 1;
  INT opacity = 100;
  INT64 in = -1;
  INT64 out = -1;
  INT timing = 50;  // the pipeline stage the overlay is drawn at
  INT inFrame = -1;
  INT outFrame = -1;
};

struct _SOURCE_INFO {
  std::wstring path;
  INT64 in = -1;
  INT64 out = -1;
  std::unique_ptr<EncodeCropRect> crop;
  std::unique_ptr<AUDIO_CHANNEL_MAP> channelMap;
  std::vector<std::shared_ptr<_COMPOSITE_INFO>> composites;
  INT inFrame = -1;
  INT outFrame = -1;
  INT64 audioInSample = -1;
  INT64 audioOutSample = -1;
  // The streams the source stage found in the file.
  bool hasVideo = false;
  bool hasAudio = false;
};

using EncodeSourceList = std::vector<std::shared_ptr<_SOURCE_INFO>>;
