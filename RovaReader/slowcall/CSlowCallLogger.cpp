/*
 * The life of the object is the span measured: the constructor reads the clock, and the destructor
 * reads it again and may log.
 */
#include "RovaReader/slowcall/CSlowCallLogger.h"

#include <chrono>

INT64 CSlowCallLogger::MonotonicTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::duration<INT64, std::ratio<1, 10000000>>>(now).count();
}

CSlowCallLogger::CSlowCallLogger(IRovaLogger* logger, const wchar_t* name, Clock clock)
    : log_(logger), name_(name), clock_(clock), start_(clock_()) {}

CSlowCallLogger::~CSlowCallLogger() {
  try {
    // Ten thousand ticks make a millisecond and the remainder is cut off, so 10,009,999 ticks
    // count as 1000 and stay silent.
    const INT64 elapsedMs = (clock_() - start_) / 10000;
    if (elapsedMs > kLimitMs) log_.Warn(L"%s too slow : %dms", name_.c_str(), static_cast<INT>(elapsedMs));
  } catch (...) {
    // A timer must not turn a finished call into a failure.
  }
}

std::unique_ptr<CSlowCallLogger> MakeGetNextVideoFrameTimer(IRovaLogger* logger) {
  return std::make_unique<CSlowCallLogger>(logger, L"m_pVideoDecoder->GetNextVideoFrame()");
}
