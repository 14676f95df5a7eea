#pragma once
// A logger for tests over one of the logger interface pairs (the media
// engines' IRovaLogger or the encode family's ITeskLogger, each with its V
// twin): keeps every line with its level.

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"

template <class Logger, class LoggerV>
class BasicRecordingLogger final : public platform::ComObject<Logger, LoggerV> {
 public:
  enum class Level { Info, Debug, Warn, Error };
  struct Line {
    Level level;
    std::wstring text;
    friend bool operator==(const Line&, const Line&) = default;
  };

  static platform::ComPtr<BasicRecordingLogger> Create() { return platform::ComPtr(new BasicRecordingLogger); }

  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(Level::Info, format, args);
    va_end(args);
    return hr;
  }
  HRESULT DebugLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(Level::Debug, format, args);
    va_end(args);
    return hr;
  }
  HRESULT WarnLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(Level::Warn, format, args);
    va_end(args);
    return hr;
  }
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(Level::Error, format, args);
    va_end(args);
    return hr;
  }
  HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept override { return Record(Level::Info, format, args); }
  HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept override {
    return Record(Level::Debug, format, args);
  }
  HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept override { return Record(Level::Warn, format, args); }
  HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept override {
    return Record(Level::Error, format, args);
  }

  std::vector<Line> Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
  }
  // The texts of the lines of one level, in order.
  std::vector<std::wstring> Texts(Level level) const {
    std::lock_guard guard(lock_);
    std::vector<std::wstring> texts;
    for (const Line& line : lines_)
      if (line.level == level) texts.push_back(line.text);
    return texts;
  }
  // True when some line of that level contains the text.
  bool Contains(Level level, const std::wstring& text) const {
    std::lock_guard guard(lock_);
    for (const Line& line : lines_)
      if (line.level == level && line.text.find(text) != std::wstring::npos) return true;
    return false;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
  }
  // The current reference count, for tests that check who holds the logger.
  ULONG References() {
    this->AddRef();
    return this->Release();
  }

 private:
  HRESULT Record(Level level, const wchar_t* format, va_list args) {
    std::wstring text = platform::FormatWideV(format, args);
    std::lock_guard guard(lock_);
    lines_.push_back({level, std::move(text)});
    return S_OK;
  }

  mutable std::mutex lock_;
  std::vector<Line> lines_;
};
