#include "VyraBrowser/CLog4cxxWriter.h"

#include <log4cxx/level.h>

#include <string>

#include "VyraBrowser/SharedLog4cxxLogger.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

enum class Level { Info, Debug, Warn, Error };

log4cxx::LevelPtr Log4cxxLevel(Level level) {
  switch (level) {
    case Level::Info:
      return log4cxx::Level::getInfo();
    case Level::Debug:
      return log4cxx::Level::getDebug();
    case Level::Warn:
      return log4cxx::Level::getWarn();
    case Level::Error:
      return log4cxx::Level::getError();
  }
  // Reached only by a value outside the enumerators; it is logged as an error rather than lost.
  return log4cxx::Level::getError();
}

// The event names the writer's own method, not its caller, as location.
LONG Log(Level level, const char* method, const wchar_t* format, va_list args) noexcept {
  const Utf8FileNames fileNames;
  try {
    Lock held(SharedLog4cxxLoggerLock());
    const std::wstring text = platform::FormatWideV(format, args);
    const log4cxx::LoggerPtr logger = GetSharedLog4cxxLogger();
    const log4cxx::LevelPtr log4cxxLevel = Log4cxxLevel(level);
    if (logger && logger->isEnabledFor(log4cxxLevel)) {
      const log4cxx::spi::LocationInfo location(__FILE__, log4cxx::spi::LocationInfo::calcShortFileName(__FILE__),
                                                method, __LINE__);
      logger->forcedLogLS(log4cxxLevel, platform::WideToUtf8(text), location);
    }
  } catch (...) {
    // Logging never fails its caller.
  }
  return 0;
}

}  // namespace

CLog4cxxWriter::~CLog4cxxWriter() {
  // Exceptions are caught below because one that left a destructor would end the process.
  Lock held(SharedLog4cxxLoggerLock());
  try {
    DetachSharedLog4cxxAppenders();
  } catch (...) {
    // A failing close leaves nothing for the owner to do.
  }
}

LONG CLog4cxxWriter::InfoLog(const wchar_t* format, ...) noexcept try {
  Lock held(SharedLog4cxxLoggerLock());
  va_list args;
  va_start(args, format);
  const LONG result = InfoLogV(format, args);
  va_end(args);
  return result;
} catch (...) {
  // The lock could not be taken; logging never fails its caller.
  return 0;
}

LONG CLog4cxxWriter::DebugLog(const wchar_t* format, ...) noexcept try {
  Lock held(SharedLog4cxxLoggerLock());
  va_list args;
  va_start(args, format);
  const LONG result = DebugLogV(format, args);
  va_end(args);
  return result;
} catch (...) {
  // The lock could not be taken; logging never fails its caller.
  return 0;
}

LONG CLog4cxxWriter::WarnLog(const wchar_t* format, ...) noexcept try {
  Lock held(SharedLog4cxxLoggerLock());
  va_list args;
  va_start(args, format);
  const LONG result = WarnLogV(format, args);
  va_end(args);
  return result;
} catch (...) {
  // The lock could not be taken; logging never fails its caller.
  return 0;
}

LONG CLog4cxxWriter::ErrorLog(const wchar_t* format, ...) noexcept try {
  Lock held(SharedLog4cxxLoggerLock());
  va_list args;
  va_start(args, format);
  const LONG result = ErrorLogV(format, args);
  va_end(args);
  return result;
} catch (...) {
  // The lock could not be taken; logging never fails its caller.
  return 0;
}

LONG CLog4cxxWriter::InfoLogV(const wchar_t* format, va_list args) noexcept {
  return Log(Level::Info, "CLog4cxxWriter::InfoLogV", format, args);
}
LONG CLog4cxxWriter::DebugLogV(const wchar_t* format, va_list args) noexcept {
  return Log(Level::Debug, "CLog4cxxWriter::DebugLogV", format, args);
}
LONG CLog4cxxWriter::WarnLogV(const wchar_t* format, va_list args) noexcept {
  return Log(Level::Warn, "CLog4cxxWriter::WarnLogV", format, args);
}
LONG CLog4cxxWriter::ErrorLogV(const wchar_t* format, va_list args) noexcept {
  return Log(Level::Error, "CLog4cxxWriter::ErrorLogV", format, args);
}

HRESULT CreateLog4cxxWriter(IJovLogWriter** out) {
  return platform::CreateComObject<CLog4cxxWriter, IJovLogWriter>(out, platform::NoInit{});
}
