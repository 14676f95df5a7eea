/*
 * Keeps formatted log lines with their levels for tests to inspect. The macro generates the
 * logging methods, which all end in Record; a lock guards the lines against concurrent logging and
 * reading.
 */
#include "support/RecordingLogger.h"

#include "platform/text/Format.h"

platform::ComPtr<RecordingLogger> RecordingLogger::Create() { return platform::ComPtr(new RecordingLogger); }

// Defines two methods per level: the variadic Name, and NameV for callers that already hold a
// va_list. InfoLog thus also yields InfoLogV.
#define RECORDING_LOGGER_LEVEL(Name, level)                   \
  HRESULT RecordingLogger::Name(const wchar_t* format, ...) { \
    va_list args;                                             \
    va_start(args, format);                                   \
    const HRESULT hr = Record(level, format, args);           \
    va_end(args);                                             \
    return hr;                                                \
  }                                                           \
  HRESULT RecordingLogger::Name##V(const wchar_t* format, va_list args) { return Record(level, format, args); }

RECORDING_LOGGER_LEVEL(InfoLog, Level::Info)
RECORDING_LOGGER_LEVEL(DebugLog, Level::Debug)
RECORDING_LOGGER_LEVEL(WarnLog, Level::Warn)
RECORDING_LOGGER_LEVEL(ErrorLog, Level::Error)

HRESULT RecordingLogger::Record(Level level, const wchar_t* format, va_list args) {
  // Formatting happens outside the lock, so lines are ordered by when they are appended, not by
  // when the calls began.
  std::wstring text = platform::FormatWideV(format, args);
  std::lock_guard guard(lock_);
  lines_.push_back({level, std::move(text)});
  return S_OK;
}

std::vector<RecordingLogger::Line> RecordingLogger::Lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

bool RecordingLogger::Contains(Level level, const std::wstring& text) const {
  std::lock_guard guard(lock_);
  for (const Line& line : lines_)
    if (line.level == level && line.text.find(text) != std::wstring::npos) return true;
  return false;
}

// Release returns the count left after undoing the AddRef, so the pair reads the count without
// changing it.
ULONG RecordingLogger::References() {
  AddRef();
  return Release();
}
