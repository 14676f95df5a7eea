#pragma once
// An optional application log writer held with a counted reference. A
// missing writer changes nothing but the log. Formats are literals checked
// against their arguments at compile time.

#include "JovLogWriter.h"
#include "platform/com/ComPtr.h"
#include "platform/text/FormatCheck.h"

class CJovLog {
 public:
  CJovLog() = default;
  explicit CJovLog(IJovLogWriter* writer) : writer_(writer) {}

  IJovLogWriter* Get() const noexcept { return writer_.Get(); }

  template <typename... Args>
  void Info(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (writer_) writer_->InfoLog(format.Text(), args...);
  }
  template <typename... Args>
  void Debug(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (writer_) writer_->DebugLog(format.Text(), args...);
  }
  template <typename... Args>
  void Warn(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (writer_) writer_->WarnLog(format.Text(), args...);
  }
  template <typename... Args>
  void Error(platform::WideFormat<Args...> format, Args... args) const noexcept {
    if (writer_) writer_->ErrorLog(format.Text(), args...);
  }

 private:
  platform::ComPtr<IJovLogWriter> writer_;
};
