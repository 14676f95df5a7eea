#pragma once
// Times one call into an outside library (SDK, decoder, driver) and warns
// when it took more than a second.

#include <memory>
#include <string>

#include "common/log/RovaLog.h"

class CSlowCallLogger {
 public:
  // A monotonic clock in 100-nanosecond ticks.
  using Clock = INT64 (*)();
  static INT64 MonotonicTicks();

  CSlowCallLogger(IRovaLogger* logger, const wchar_t* name, Clock clock = &MonotonicTicks);
  CSlowCallLogger(const CSlowCallLogger&) = delete;
  CSlowCallLogger& operator=(const CSlowCallLogger&) = delete;
  ~CSlowCallLogger();

 private:
  static constexpr INT64 kLimitMs = 1000;

  CRovaLog log_;
  const std::wstring name_;
  const Clock clock_;
  const INT64 start_;
};

// The timer of a decoder's next-frame call, reported when the caller drops it.
std::unique_ptr<CSlowCallLogger> MakeGetNextVideoFrameTimer(IRovaLogger* logger);
