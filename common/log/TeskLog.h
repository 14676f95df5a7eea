#pragma once
// An optional encode-family logger held with a counted reference. A missing
// logger changes nothing but the log. Formats are literals checked against
// their arguments at compile time.

#include "TeskLogger.h"
#include "platform/com/ComPtr.h"
#include "platform/text/FormatCheck.h"

class CTeskLog {
 public:
  CTeskLog() = default;
  explicit CTeskLog(ITeskLogger* logger) : logger_(logger) {}

  ITeskLogger* Get() const noexcept { return logger_.Get(); }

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
  platform::ComPtr<ITeskLogger> logger_;
};
