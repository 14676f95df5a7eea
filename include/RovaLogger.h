#pragma once
// The log sink of the media engines. Every engine factory takes one as its
// optional last argument; objects that log keep a counted reference.
// Threads: engines log from any of their threads, so an implementation takes concurrent calls.

#include <cstdarg>

#include "platform/com/Unknown.h"

struct IRovaLogger : IUnknown {
  virtual HRESULT InfoLog(const wchar_t* format, ...) noexcept = 0;
  virtual HRESULT DebugLog(const wchar_t* format, ...) noexcept = 0;
  virtual HRESULT WarnLog(const wchar_t* format, ...) noexcept = 0;
  virtual HRESULT ErrorLog(const wchar_t* format, ...) noexcept = 0;

 protected:
  ~IRovaLogger() = default;
};
PLATFORM_INTERFACE_ID(IRovaLogger, "23E59BE8-52AC-4A87-88C6-084082C47736");

// The va_list twin, answered by the same object.
struct IRovaLoggerV : IUnknown {
  virtual HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept = 0;

 protected:
  ~IRovaLoggerV() = default;
};
PLATFORM_INTERFACE_ID(IRovaLoggerV, "B429A32C-5A69-4DD7-8B9A-59C67E9F1F4A");
