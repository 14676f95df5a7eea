#pragma once
// The application log writer over log4cxx. Writers hold no state of their
// own: every writer of the process logs through the shared logger of
// SharedLog4cxxLogger.h under its one lock, and the first log call
// configures it.

#include "JovLogWriter.h"
#include "platform/com/ComObject.h"

class CLog4cxxWriter final : public platform::ComObject<IJovLogWriter, IJovLogWriterV> {
 public:
  CLog4cxxWriter() = default;
  // Closes the log file: the shared logger loses its appenders, so a writer
  // made later logs nowhere. One writer per process is the rule.
  ~CLog4cxxWriter() override;

  LONG InfoLog(const wchar_t* format, ...) noexcept override;
  LONG DebugLog(const wchar_t* format, ...) noexcept override;
  LONG WarnLog(const wchar_t* format, ...) noexcept override;
  LONG ErrorLog(const wchar_t* format, ...) noexcept override;

  LONG InfoLogV(const wchar_t* format, va_list args) noexcept override;
  LONG DebugLogV(const wchar_t* format, va_list args) noexcept override;
  LONG WarnLogV(const wchar_t* format, va_list args) noexcept override;
  LONG ErrorLogV(const wchar_t* format, va_list args) noexcept override;
};

// Makes a writer; logging is configured by its first log call, not here.
[[nodiscard]] HRESULT CreateLog4cxxWriter(IJovLogWriter** out);
