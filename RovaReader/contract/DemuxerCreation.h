#pragma once
// How the factories make a demuxer: made, then initialised, with the log
// lines of its creation under its class name.

#include "RovaReader/contract/MCLLDemuxer.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

// Demuxer: an IMCLLDemuxer made from the logger, with an Init run once.
template <class Demuxer>
[[nodiscard]] HRESULT CreateLoggedDemuxer(IMCLLDemuxer** out, IRovaLogger* logger, const wchar_t* className) {
  const CRovaLog log(logger);
  log.Info(L"%s::CreateInstance()", className);
  const HRESULT hr = platform::CreateComObject<Demuxer>(
      out, [](Demuxer& demuxer) { return demuxer.Init(); }, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new %s() exception", className);
  return hr;
}
