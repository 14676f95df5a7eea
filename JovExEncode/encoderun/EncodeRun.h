#pragma once
// What one encode run works with: the process's loggers, preset, sources
// and destination from the set-up, its stop event, and the ways it reports
// (messages to the progress window, the activity stamp). The run itself is
// EncodeVideo for an output with video and EncodeAudioOnly for one without.

#include <functional>

#include "JovExEncode/encodersetup/EncodeDestination.h"
#include "JovExEncode/encodesource/SourceInfo.h"
#include "RovaLogger.h"
#include "TeskDBEncoderSetting.h"
#include "common/log/TeskLog.h"
#include "platform/win/Event.h"
#include "platform/win/Types.h"

struct EncodeRunContext {
  const CTeskLog& log;
  IRovaLogger* mediaLogger;
  ITeskDBEncoderSetting* preset;
  EncodeSourceList& sources;
  EncodeDestination& destination;
  UINT readerOpenFlags;
  platform::Event& stop;
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> post;
  std::function<void()> stampActivity;

  bool Stopped() const { return stop.Wait(0) == WAIT_OBJECT_0; }
};
