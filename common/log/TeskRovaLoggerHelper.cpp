#include "common/log/TeskRovaLoggerHelper.h"

#include "common/log/CRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

HRESULT CreateRovaLoggerHelperOverTeskLogger(ITeskLogger* logger, IRovaLogger** out) {
  if (!logger) return E_FAIL;
  return platform::GuardResult([&] {
    platform::ComPtr<ITeskLoggerV> sink;
    platform::ComPtr<ITeskLogger>(logger).As(sink);
    return platform::CreateComObject<CRovaLoggerHelper<ITeskLoggerV, S_FALSE>, IRovaLogger>(out, platform::NoInit{},
                                                                                            std::move(sink));
  });
}
