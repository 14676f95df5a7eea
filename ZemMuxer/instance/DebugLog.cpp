/*
 * Loads a log library at run time and passes lines on to it; Start hands out an object only after
 * the load, both exports and the library's own start have succeeded, so Write can call write_
 * without a null check.
 */
#include "ZemMuxer/instance/DebugLog.h"

#include <cstdint>
#include <cstdlib>

#include "platform/text/Utf.h"

namespace {

struct LogInitRecord {
  const wchar_t* configuration;
  std::uint64_t zero;
  const wchar_t* loggerName;
  std::uint8_t reserved[32];
};
using InitFunction = int (*)(const LogInitRecord* record);

}  // namespace

std::shared_ptr<CLogWriter> CLogWriter::Start() {
  const char* setting = std::getenv("ZEM_DEBUG_LOG");
  // An empty setting counts as unset, so the library is not even loaded.
  if (setting == nullptr || *setting == '\0') return nullptr;
  auto log = std::make_shared<CLogWriter>();
  if (FAILED(log->module_.Load(L"OmbraLogWriter.dll"))) return nullptr;
  const auto init = log->module_.Export<InitFunction>("OMLWInit");
  log->write_ = log->module_.Export<WriteFunction>("OMLWWriteLog");
  if (init == nullptr || log->write_ == nullptr) return nullptr;
  const std::wstring configuration = platform::Utf8ToWide(setting);
  // The record holds bare pointers, so configuration has to stay in scope until init returns.
  const LogInitRecord record{configuration.c_str(), 0, L"ZemMux", {}};
  if (init(&record) < 0) return nullptr;
  return log;
}

void CLogWriter::Write(int level, const std::wstring& text) const { write_(level, text.c_str()); }
