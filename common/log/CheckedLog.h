#pragma once
// An optional logger held with a counted reference. A missing logger
// changes nothing but the log. Formats are literals checked against their
// arguments at compile time.

#include "platform/com/ComPtr.h"
#include "platform/text/FormatCheck.h"

// Logger: an interface with the variadic InfoLog, DebugLog, WarnLog and
// ErrorLog of a format and its arguments.
template <typename Logger>
class CheckedLog {
 public:
  CheckedLog() = default;
  explicit CheckedLog(Logger* logger) : logger_(logger) {}

  Logger* Get() const noexcept { return logger_.Get(); }

  template <typename... Args>
  void Info(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (logger_) logger_->InfoLog(format.Text(), args...);
  }
  template <typename... Args>
  void Debug(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (logger_) logger_->DebugLog(format.Text(), args...);
  }
  template <typename... Args>
  void Warn(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (logger_) logger_->WarnLog(format.Text(), args...);
  }
  template <typename... Args>
  void Error(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (logger_) logger_->ErrorLog(format.Text(), args...);
  }

 private:
  platform::ComPtr<Logger> logger_;
};
