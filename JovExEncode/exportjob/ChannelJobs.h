#pragma once
// The job description of one exported channel: for each in/out range of
// the channel, for each file of its track the range covers, one source,
// with the reader's channel map, the 3D view's crop, the channel's masks,
// the annotation image and the file's first timed overlay. Job descriptions
// come from the job database library's class factory and are never
// registered: they only carry the export to the coding processes.

#include <string>
#include <vector>

#include "JovExEncode/timelinesections/TimelineSections.h"
#include "RovaTimeLineFilePlayer.h"
#include "TeskDBRegisterJobInfo.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/ui/Handle.h"
#include "platform/win/Records.h"

struct ChannelJobRequest {
  IRovaTimeLineFilePlayer* player = nullptr;
  INT channel = 0;
  InOutList ranges;
  std::vector<RECT> masks;
  std::wstring annotationImagePath;
  // The job database library; null or not loaded counts as no class factory.
  const platform::ServerClient* jobLibrary = nullptr;
  CJovLog log;
  // The owner of the error box.
  HWND page = nullptr;
};

using ChannelJobs = std::vector<platform::ComPtr<ITeskDBRegisterJobInfo>>;

// Appends the channel's job to jobs. E_FAIL, logged, when the channel has no
// range, the timeline no frame rate, or no range covers a file; the factory's
// code (E_NOINTERFACE without one), logged and shown over the page, when no
// job description can be made; a composite step's code, without a message.
[[nodiscard]] HRESULT BuildChannelJobs(const ChannelJobRequest& request, ChannelJobs& jobs);
