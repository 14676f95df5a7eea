#pragma once
// The application log sink: the launcher makes one writer per process and
// hands it to every component. A writer may be called from any thread; it
// serialises all logging of the process with one lock.
//
// Formats are wide printf formats with the Windows meaning (%s wide, %S
// narrow, %I64d 64-bit). Every method returns 0; a failure to log is never
// the caller's concern.

#include <cstdarg>

#include "platform/com/Unknown.h"

struct IJovLogWriter : IUnknown {
  virtual LONG InfoLog(const wchar_t* format, ...) noexcept = 0;
  virtual LONG DebugLog(const wchar_t* format, ...) noexcept = 0;
  virtual LONG WarnLog(const wchar_t* format, ...) noexcept = 0;
  virtual LONG ErrorLog(const wchar_t* format, ...) noexcept = 0;

 protected:
  ~IJovLogWriter() = default;
};
PLATFORM_INTERFACE_ID(IJovLogWriter, "8F7C09B5-4D84-4E17-9C49-6C928493FD87");

// The va_list twin, answered by the same object.
struct IJovLogWriterV : IUnknown {
  virtual LONG InfoLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual LONG DebugLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual LONG WarnLogV(const wchar_t* format, va_list args) noexcept = 0;
  virtual LONG ErrorLogV(const wchar_t* format, va_list args) noexcept = 0;

 protected:
  ~IJovLogWriterV() = default;
};
PLATFORM_INTERFACE_ID(IJovLogWriterV, "D0F7068D-C7C5-4410-B548-BC9846721682");
