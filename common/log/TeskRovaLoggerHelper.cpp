/*
 * Queries the encode logger for its va_list interface and gives the result, null or not, to a new
 * adapter; a null logger returns before out is touched.
 */
#include "common/log/TeskRovaLoggerHelper.h"

#include "common/log/CRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

HRESULT CreateRovaLoggerHelperOverTeskLogger(ITeskLogger* logger, IRovaLogger** out) {
  if (!logger) return E_FAIL;
  return platform::GuardResult([&] {
    auto sink = platform::QueryAs<ITeskLoggerV>(logger);
    return platform::CreateComObject<CRovaLoggerHelper<ITeskLoggerV>, IRovaLogger>(out, platform::NoInit{},
                                                                                   std::move(sink));
  });
}
