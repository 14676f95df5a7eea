#pragma once
// The wait of a producer call of the source stream for room: 1 ms steps, a
// warning "CSourceStream::<call>() too slow. (<n>th)" each minute and
// TESK_E_TIMEOUT after three minutes unless told to wait for ever.

#include "TeskEncEngine/stream/PollingClock.h"
#include "TeskLogger.h"

class ProducerWait {
 public:
  // call names the method in the log lines ("SetVideoFrame"). The clock and
  // logger outlive the wait; the logger may be null.
  ProducerWait(PollingClock& clock, ITeskLogger* logger, const wchar_t* call);

  // After an attempt that found no room: TESK_E_WOULD_WAIT with
  // TESK_SOURCE_NO_WAIT, TESK_E_TIMEOUT when the time is up, else S_OK
  // after sleeping 1 ms (try again).
  [[nodiscard]] HRESULT Next(INT flags);

 private:
  PollingClock& clock_;
  ITeskLogger* logger_;
  const wchar_t* call_;
  ULONGLONG start_;
  ULONGLONG lastWarning_;
  INT warning_ = 1;
};
