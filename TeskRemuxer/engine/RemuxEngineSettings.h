#pragma once
// What a front object hands the engine it makes: its own copies of the
// paths and numbers, and shared references to the container and channel
// records, so the front object may go at once.

#include <memory>
#include <string>

#include "TeskRemuxer.h"
#include "platform/com/ComPtr.h"

struct RemuxEngineSettings {
  platform::ComPtr<ITeskLogger> logger;
  std::wstring sourcePath;
  INT64 in = -1;  // 27 MHz ticks from the source's start; -1 not set
  INT64 out = -1;
  INT64 inMargin = 0;
  INT64 outMargin = 0;
  INT audioLevel = 0;  // tenths of a decibel
  std::shared_ptr<const RovaAudioChannelMapping> channelMapping;
  std::wstring outputPath;
  INT sequence = 0;
  INT overwrite = 0;
  std::shared_ptr<const TeskMptsContainerParam> mptsParam;
  std::shared_ptr<const TeskMp4ContainerParam> mp4Param;
  INT ignoreVideo = 0;
  INT ignoreAudio = 0;
};

// Makes an engine from the settings into out, holding the caller's one
// reference; out is left alone on failure.
using RemuxEngineMaker = HRESULT (*)(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
