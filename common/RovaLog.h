/*
 * Lets code log without testing for a logger first: each logging method forwards its format and
 * arguments when a logger is held and does nothing otherwise.
 */
#pragma once
// An optional engine logger held with a counted reference. A missing
// logger changes nothing but the log.

#include "RovaLogger.h"
#include "platform/com/ComPtr.h"

class CRovaLog {
 public:
  CRovaLog() = default;
  explicit CRovaLog(IRovaLogger* logger) : logger_(logger) {}

  // May be null; the caller gets no reference of its own through this plain pointer.
  IRovaLogger* Get() const { return logger_.Get(); }

  // The caller's arguments are evaluated even when no logger is held.
  template <typename... Args>
  void Info(const wchar_t* format, Args... args) const {
    if (logger_) logger_->InfoLog(format, args...);
  }
  template <typename... Args>
  void Debug(const wchar_t* format, Args... args) const {
    if (logger_) logger_->DebugLog(format, args...);
  }
  template <typename... Args>
  void Warn(const wchar_t* format, Args... args) const {
    if (logger_) logger_->WarnLog(format, args...);
  }
  template <typename... Args>
  void Error(const wchar_t* format, Args... args) const {
    if (logger_) logger_->ErrorLog(format, args...);
  }

 private:
  platform::ComPtr<IRovaLogger> logger_;
};
