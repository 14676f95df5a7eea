/*
 * Queries the writer for its va_list interface and gives the result, null or not, to a new
 * adapter; a null writer returns before out is touched.
 */
#include "common/log/RovaLoggerHelper.h"

#include "common/log/CRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

HRESULT CreateRovaLoggerHelper(IJovLogWriter* writer, IRovaLogger** out) {
  if (!writer) return E_FAIL;
  return platform::GuardResult([&] {
    auto sink = platform::QueryAs<IJovLogWriterV>(writer);
    return platform::CreateComObject<CRovaLoggerHelper<IJovLogWriterV>, IRovaLogger>(out, platform::NoInit{},
                                                                                     std::move(sink));
  });
}
