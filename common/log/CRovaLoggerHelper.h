#pragma once
// The media engines' logger (IRovaLogger and IRovaLoggerV on one object) over
// a host's va_list logger, the sink. Every call of every adapter in a library
// runs under that library's one lock, so an engine logging from several
// threads never interleaves two lines; the lock is re-entrant because the
// variadic methods hold it while they call their va_list twins. The host's
// own lock, if any, is always taken after this one.
//
// Sink is the host's va_list interface, whose answer each call gives.
// Without a sink every call writes nothing and answers S_FALSE.

#include <utility>

#include "RovaLogger.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// The lock of this library's adapters.
CCritSec& RovaLoggerHelperLock() noexcept;

template <typename Sink>
class CRovaLoggerHelper final : public platform::ComObject<IRovaLogger, IRovaLoggerV> {
 public:
  explicit CRovaLoggerHelper(platform::ComPtr<Sink> sink) : sink_(std::move(sink)) {}

  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    CAutoLock held(&RovaLoggerHelperLock());
    va_list args;
    va_start(args, format);
    const HRESULT hr = InfoLogV(format, args);
    va_end(args);
    return hr;
  }
  HRESULT DebugLog(const wchar_t* format, ...) noexcept override {
    CAutoLock held(&RovaLoggerHelperLock());
    va_list args;
    va_start(args, format);
    const HRESULT hr = DebugLogV(format, args);
    va_end(args);
    return hr;
  }
  HRESULT WarnLog(const wchar_t* format, ...) noexcept override {
    CAutoLock held(&RovaLoggerHelperLock());
    va_list args;
    va_start(args, format);
    const HRESULT hr = WarnLogV(format, args);
    va_end(args);
    return hr;
  }
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override {
    CAutoLock held(&RovaLoggerHelperLock());
    va_list args;
    va_start(args, format);
    const HRESULT hr = ErrorLogV(format, args);
    va_end(args);
    return hr;
  }

  HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept override {
    return Forward(&Sink::InfoLogV, format, args);
  }
  HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept override {
    return Forward(&Sink::DebugLogV, format, args);
  }
  HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept override {
    return Forward(&Sink::WarnLogV, format, args);
  }
  HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept override {
    return Forward(&Sink::ErrorLogV, format, args);
  }

 private:
  template <typename Method>
  [[nodiscard]] HRESULT Forward(Method method, const wchar_t* format, va_list args) noexcept {
    CAutoLock held(&RovaLoggerHelperLock());
    if (!sink_) return S_FALSE;
    return (sink_.Get()->*method)(format, args);
  }

  platform::ComPtr<Sink> sink_;
};
