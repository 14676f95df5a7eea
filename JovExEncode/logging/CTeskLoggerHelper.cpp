#include "JovExEncode/logging/CTeskLoggerHelper.h"

#include <utility>

#include "common/threads/CritSec.h"
#include "platform/com/Boundary.h"

namespace {

// One lock for every logger of this library; hidden visibility keeps it apart
// from the same class in another library.
CCritSec& TeskLoggerHelperLock() noexcept {
  static CCritSec lock;
  return lock;
}

}  // namespace

CTeskLoggerHelper::CTeskLoggerHelper(platform::ComPtr<IJovLogWriterV> sink) : sink_(std::move(sink)) {}

HRESULT CTeskLoggerHelper::InfoLog(const wchar_t* format, ...) noexcept {
  CAutoLock held(&TeskLoggerHelperLock());
  va_list args;
  va_start(args, format);
  const HRESULT hr = InfoLogV(format, args);
  va_end(args);
  return hr;
}

HRESULT CTeskLoggerHelper::DebugLog(const wchar_t* format, ...) noexcept {
  CAutoLock held(&TeskLoggerHelperLock());
  va_list args;
  va_start(args, format);
  const HRESULT hr = DebugLogV(format, args);
  va_end(args);
  return hr;
}

HRESULT CTeskLoggerHelper::WarnLog(const wchar_t* format, ...) noexcept {
  CAutoLock held(&TeskLoggerHelperLock());
  va_list args;
  va_start(args, format);
  const HRESULT hr = WarnLogV(format, args);
  va_end(args);
  return hr;
}

HRESULT CTeskLoggerHelper::ErrorLog(const wchar_t* format, ...) noexcept {
  CAutoLock held(&TeskLoggerHelperLock());
  va_list args;
  va_start(args, format);
  const HRESULT hr = ErrorLogV(format, args);
  va_end(args);
  return hr;
}

HRESULT CTeskLoggerHelper::InfoLogV(const wchar_t* format, va_list args) noexcept {
  return Forward(&IJovLogWriterV::InfoLogV, format, args);
}
HRESULT CTeskLoggerHelper::DebugLogV(const wchar_t* format, va_list args) noexcept {
  return Forward(&IJovLogWriterV::DebugLogV, format, args);
}
HRESULT CTeskLoggerHelper::WarnLogV(const wchar_t* format, va_list args) noexcept {
  return Forward(&IJovLogWriterV::WarnLogV, format, args);
}
HRESULT CTeskLoggerHelper::ErrorLogV(const wchar_t* format, va_list args) noexcept {
  return Forward(&IJovLogWriterV::ErrorLogV, format, args);
}

HRESULT CTeskLoggerHelper::Forward(LONG (IJovLogWriterV::*method)(const wchar_t*, va_list), const wchar_t* format,
                                   va_list args) noexcept {
  CAutoLock held(&TeskLoggerHelperLock());
  if (!sink_) return S_FALSE;
  return (sink_.Get()->*method)(format, args);
}

HRESULT CreateTeskLoggerHelper(IJovLogWriter* writer, ITeskLogger** out) {
  if (!writer) return E_FAIL;
  return platform::GuardResult([&] {
    auto sink = platform::QueryAs<IJovLogWriterV>(writer);
    return platform::CreateComObject<CTeskLoggerHelper, ITeskLogger>(out, platform::NoInit{}, std::move(sink));
  });
}
