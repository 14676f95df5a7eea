// A stand-in for the outside log-writer library the multiplexer's debug
// log loads: it appends each line, with its level, to the file its
// configuration names, so tests can read what was logged.

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/com/Export.h"
#include "platform/text/Utf.h"

namespace {

struct LogInitRecord {
  const wchar_t* configuration;
  std::uint64_t zero;
  const wchar_t* loggerName;
  std::uint8_t reserved[32];
};

std::string logFile;

}  // namespace

PLATFORM_EXPORT int OMLWInit(const LogInitRecord* record) {
  if (record == nullptr || record->configuration == nullptr) return -1;
  logFile = platform::WideToUtf8(record->configuration);
  return std::wstring(record->loggerName) == L"ZemMux" ? 0 : -1;
}

PLATFORM_EXPORT int OMLWWriteLog(int level, const wchar_t* text) {
  std::ofstream(logFile, std::ios::app) << level << ' ' << platform::WideToUtf8(text) << '\n';
  return 0;
}
