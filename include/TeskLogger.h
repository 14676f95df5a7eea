#pragma once
// The log sink of the encode family: the same four levels as IRovaLogger.
// The engines keep the caller's logger and ask it for the va_list twin.
// Implementations decide their own locking; callers may log from any thread.

#include <cstdarg>

#include "platform/com/Unknown.h"

struct ITeskLogger : IUnknown {
  virtual HRESULT InfoLog(const wchar_t* format, ...) noexcept = 0;
  virtual HRESULT DebugLog(const wchar_t* format, ...) noexcept = 0;
  virtual HRESULT WarnLog(const wchar_t* format, ...) noexcept = 0;
  virtual HRESULT ErrorLog(const wchar_t* format, ...) noexcept = 0;

 protected:
  ~ITeskLogger() = default;
};
PLATFORM_INTERFACE_ID(ITeskLogger, "493B1681-F485-4A9A-9C1D-9CF71B89F1C3");

struct ITeskLoggerV : IUnknown {
  virtual HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept = 0;

 protected:
  ~ITeskLoggerV() = default;
};
PLATFORM_INTERFACE_ID(ITeskLoggerV, "507A16F4-F293-443D-B87D-5D9F40C2D4C5");

// The queue id a job logger tags its rows with.
struct ITeskLoggerQueueSetting : IUnknown {
  [[nodiscard]] virtual HRESULT SetQueueId(INT queueId) noexcept = 0;

 protected:
  ~ITeskLoggerQueueSetting() = default;
};
PLATFORM_INTERFACE_ID(ITeskLoggerQueueSetting, "D6C9053E-8A07-424A-8688-97326BF48768");
