/*
 * Creates the logger that drops its lines; GuardResult turns exceptions into failure codes.
 */
#include "JovExEncode/logging/CTeskDummyDBLogger.h"

#include "platform/com/Boundary.h"

HRESULT CreateTeskDummyDBLogger(ITeskLogger** out) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CTeskDummyDBLogger, ITeskLogger>(out, platform::NoInit{}); });
}
