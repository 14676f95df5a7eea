#pragma once
// The creation routine the audio readers share: a closed reader holding
// the logger, announced in the log; an exception while it is made is
// reported as lack of memory.

#include "RovaFileReader.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

template <typename Reader>
[[nodiscard]] HRESULT CreateAudioReader(IRovaFileReader** out, IRovaLogger* logger, const wchar_t* name) {
  const CRovaLog log(logger);
  log.Info(L"%s::CreateInstance()", name);
  const HRESULT hr = platform::CreateComObject<Reader>(out, platform::NoInit{}, logger);
  if (hr == E_OUTOFMEMORY || hr == E_FAIL) {
    log.Error(L"new %s() exception", name);
    return E_OUTOFMEMORY;
  }
  return hr;
}
