/*
 * Decides after each failed attempt whether a producer may try again, with the time counted from
 * the object's construction.
 */
#include "TeskEncEngine/stream/ProducerWait.h"

#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"

namespace {

constexpr ULONGLONG kTimeoutMs = 180000;
constexpr ULONGLONG kWarningMs = 60000;

}  // namespace

ProducerWait::ProducerWait(PollingClock& clock, ITeskLogger* logger, const wchar_t* call)
    : clock_(clock), logger_(logger), call_(call), start_(clock.NowMs()), lastWarning_(start_) {}

HRESULT ProducerWait::Next(INT flags) {
  if (flags & TESK_SOURCE_NO_WAIT) return TESK_E_WOULD_WAIT;
  clock_.SleepMs(1);
  const ULONGLONG now = clock_.NowMs();
  if (!(flags & TESK_SOURCE_NO_TIMEOUT) && now - start_ > kTimeoutMs) {
    if (logger_) logger_->WarnLog(L"CSourceStream::%s() timeout", call_);
    return TESK_E_TIMEOUT;
  }
  // Warnings come just past 60 and 120 seconds; a third would fall after the 180 second limit, so
  // it appears only with TESK_SOURCE_NO_TIMEOUT.
  if (now - lastWarning_ > kWarningMs) {
    if (logger_) logger_->WarnLog(L"CSourceStream::%s() too slow. (%dth)", call_, warning_++);
    lastWarning_ = now;
  }
  return S_OK;
}
