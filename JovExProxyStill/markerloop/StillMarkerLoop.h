#pragma once
// The proxy-still exporter's work over the chosen markers, as its worker
// thread runs it: for each marker in the host's order the source recording
// is found, its frame read and the still written, with three progress
// steps per marker; each failure adds two entries to the error list (the
// still's name in brackets, then the reason) and the loop goes on. The
// cancel flag is read before each marker.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "JovExProxyStill/stilltypes/StillFileTypes.h"
#include "JovUiStateMarkerInfo.h"
#include "RovaImageEncoder.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"

struct StillMarkerRun {
  IRovaTimeLineFilePlayer* player = nullptr;
  std::vector<const _JOV_UI_STATE_MARKER_INFO*> markers;
  StillFileType type;
  std::wstring destFolder;
  CJovLog log;
  IRovaLogger* engineLogger = nullptr;
  // Null: every marker that reaches the write fails.
  IRovaImageEncoder* encoder = nullptr;
  const std::atomic<int>* cancel = nullptr;
  // The new position, 3 x marker index + step.
  std::function<void(int position)> progress;
};

// The error list, two texts per failed marker.
std::vector<std::wstring> RunStillMarkers(const StillMarkerRun& run);
