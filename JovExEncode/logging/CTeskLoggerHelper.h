#pragma once
// The engines' logger (ITeskLogger and ITeskLoggerV on one object) over the
// host's log writer. Every call of every such logger in the library runs
// under one re-entrant lock, so the lines of the processes' threads never
// interleave in the adapter; the variadic methods hold it while they call
// their va_list twins.
//
// Threads: any.

#include "JovLogWriter.h"
#include "TeskLogger.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CTeskLoggerHelper final : public platform::ComObject<ITeskLogger, ITeskLoggerV> {
 public:
  // sink may be null: every call then writes nothing and answers S_FALSE.
  explicit CTeskLoggerHelper(platform::ComPtr<IJovLogWriterV> sink);

  HRESULT InfoLog(const wchar_t* format, ...) noexcept override;
  HRESULT DebugLog(const wchar_t* format, ...) noexcept override;
  HRESULT WarnLog(const wchar_t* format, ...) noexcept override;
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override;

  // The writer's answer.
  HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept override;
  HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept override;
  HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept override;
  HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept override;

 private:
  [[nodiscard]] HRESULT Forward(LONG (IJovLogWriterV::*method)(const wchar_t*, va_list), const wchar_t* format,
                                va_list args) noexcept;

  platform::ComPtr<IJovLogWriterV> sink_;
};

// An ITeskLogger over the writer's IJovLogWriterV (a writer without it gives
// a logger that writes nothing), which the caller releases. E_FAIL for a null
// writer, E_OUTOFMEMORY; *out is not written on failure.
[[nodiscard]] HRESULT CreateTeskLoggerHelper(IJovLogWriter* writer, ITeskLogger** out);
