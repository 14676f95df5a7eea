/*
 * Turns each printf-style log call into one formatted line, stored with its level for a test to
 * read back. The variadic and va_list forms of the four levels all end in Record. Readers get
 * copies made under the lock that guards writing, so a test may look at the lines while other
 * threads still log.
 */
#include "support/RecordingTeskLogger.h"

#include "platform/text/Format.h"

platform::ComPtr<RecordingTeskLogger> RecordingTeskLogger::Create() {
  return platform::ComPtr(new RecordingTeskLogger);
}

// A variadic method cannot pass its "..." on, so it opens a va_list for Record and keeps the
// result until va_end has run. The V form hands on the caller's list, which stays the caller's to
// end.
#define RECORDING_TESK_LOGGER_LEVEL(Name, level)                  \
  HRESULT RecordingTeskLogger::Name(const wchar_t* format, ...) { \
    va_list args;                                                 \
    va_start(args, format);                                       \
    const HRESULT hr = Record(level, format, args);               \
    va_end(args);                                                 \
    return hr;                                                    \
  }                                                               \
  HRESULT RecordingTeskLogger::Name##V(const wchar_t* format, va_list args) { return Record(level, format, args); }

RECORDING_TESK_LOGGER_LEVEL(InfoLog, Level::Info)
RECORDING_TESK_LOGGER_LEVEL(DebugLog, Level::Debug)
RECORDING_TESK_LOGGER_LEVEL(WarnLog, Level::Warn)
RECORDING_TESK_LOGGER_LEVEL(ErrorLog, Level::Error)

HRESULT RecordingTeskLogger::Record(Level level, const wchar_t* format, va_list args) {
  // Formatted before the lock is taken, so that threads logging together wait only for the append.
  std::wstring text = platform::FormatWideV(format, args);
  std::lock_guard guard(lock_);
  lines_.push_back({level, std::move(text)});
  return S_OK;
}

std::vector<RecordingTeskLogger::Line> RecordingTeskLogger::Lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

std::vector<std::wstring> RecordingTeskLogger::Texts(Level level) const {
  std::lock_guard guard(lock_);
  std::vector<std::wstring> texts;
  for (const Line& line : lines_)
    if (line.level == level) texts.push_back(line.text);
  return texts;
}

void RecordingTeskLogger::Clear() {
  std::lock_guard guard(lock_);
  lines_.clear();
}
