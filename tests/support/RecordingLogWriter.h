#pragma once
// An application log writer for tests: keeps every line with its level.

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"

class RecordingLogWriter final : public platform::ComObject<IJovLogWriter> {
 public:
  enum class Level { Info, Debug, Warn, Error };
  struct Line {
    Level level;
    std::wstring text;
  };

  static platform::ComPtr<RecordingLogWriter> Create() {
    return platform::ComPtr<RecordingLogWriter>(new RecordingLogWriter());
  }

  LONG InfoLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(Level::Info, format, args);
    va_end(args);
    return 0;
  }
  LONG DebugLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(Level::Debug, format, args);
    va_end(args);
    return 0;
  }
  LONG WarnLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(Level::Warn, format, args);
    va_end(args);
    return 0;
  }
  LONG ErrorLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Record(Level::Error, format, args);
    va_end(args);
    return 0;
  }

  // Returns a copy, which later logging does not change.
  std::vector<Line> Lines() const {
    std::lock_guard<std::mutex> held(lock_);
    return lines_;
  }
  // How many lines of that level contain the text.
  int Count(Level level, const std::wstring& text) const {
    // A line counts once however often it contains the text, and an empty text matches every line
    // of the level.
    std::lock_guard<std::mutex> held(lock_);
    int count = 0;
    for (const Line& line : lines_)
      if (line.level == level && line.text.find(text) != std::wstring::npos) ++count;
    return count;
  }
  // True when any line of any level contains the text.
  bool Mentions(const std::wstring& text) const {
    std::lock_guard<std::mutex> held(lock_);
    for (const Line& line : lines_)
      if (line.text.find(text) != std::wstring::npos) return true;
    return false;
  }

 private:
  RecordingLogWriter() = default;

  // Formats before returning, so the line does not depend on the caller's arguments staying alive.
  void Record(Level level, const wchar_t* format, va_list args) {
    std::lock_guard<std::mutex> held(lock_);
    lines_.push_back({level, platform::FormatWideV(format, args)});
  }

  mutable std::mutex lock_;
  std::vector<Line> lines_;
};
