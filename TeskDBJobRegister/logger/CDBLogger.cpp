#include "TeskDBJobRegister/logger/CDBLogger.h"

#include <ctime>
#include <mutex>
#include <string>

#include "platform/com/Boundary.h"
#include "platform/text/Format.h"

namespace {

// Rows of every job logger of the process are written one at a time.
std::recursive_mutex& LoggerLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The four markers are bound by position in WriteLogRow, so a change of column order must be made
// there too.
constexpr wchar_t kInsertLogRow[] =
    L"INSERT INTO t_log (      queue_id    , log_type    , log_msg    , registration_date  )  VALUES  (?, ?, ?, ?)";

// Longer messages are bound without a column size.
constexpr std::size_t kLongestSizedMessage = 3999;

OdbcTimestamp LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  OdbcTimestamp stamp{};
  stamp.year = static_cast<std::int16_t>(local.tm_year + 1900);
  stamp.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  stamp.day = static_cast<std::uint16_t>(local.tm_mday);
  stamp.hour = static_cast<std::uint16_t>(local.tm_hour);
  stamp.minute = static_cast<std::uint16_t>(local.tm_min);
  stamp.second = static_cast<std::uint16_t>(local.tm_sec);
  // Dividing and multiplying drops everything below a millisecond: 123456789 ns becomes 123000000.
  stamp.fraction = static_cast<std::uint32_t>(now.tv_nsec / 1000000 * 1000000);
  return stamp;
}

}  // namespace

// The owner is kept as a plain pointer because it destroys this logger; a counted reference would
// let the owner keep itself alive.
CDBLogger::CDBLogger(IUnknown* owner, const OdbcConnectionHandle* connection, ITeskLogger* hostLogger)
    : owner_(owner), connection_(connection), hostLogger_(hostLogger) {}

CDBLogger::~CDBLogger() = default;

HRESULT CDBLogger::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  void* face = nullptr;
  if (iid == IID_IUnknown || iid == IID_ITeskLogger)
    face = static_cast<ITeskLogger*>(this);
  else if (iid == IID_ITeskLoggerV)
    face = static_cast<ITeskLoggerV*>(this);
  else if (iid == IID_ITeskLoggerQueueSetting)
    face = static_cast<ITeskLoggerQueueSetting*>(this);
  *out = face;
  if (!face) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

#define CDB_LOGGER_LEVEL(Name, type)                             \
  HRESULT CDBLogger::Name(const wchar_t* format, ...) noexcept { \
    va_list args;                                                \
    va_start(args, format);                                      \
    const HRESULT hr = Name##V(format, args);                    \
    va_end(args);                                                \
    return hr;                                                   \
  }                                                              \
  HRESULT CDBLogger::Name##V(const wchar_t* format, va_list args) noexcept { return Log(type, format, args); }

CDB_LOGGER_LEVEL(InfoLog, Info)
CDB_LOGGER_LEVEL(DebugLog, Debug)
CDB_LOGGER_LEVEL(WarnLog, Warn)
CDB_LOGGER_LEVEL(ErrorLog, Error)

HRESULT CDBLogger::SetQueueId(INT queueId) noexcept try {
  const std::lock_guard held(LoggerLock());
  queueId_ = queueId;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDBLogger::Log(LogType type, const wchar_t* format, va_list args) noexcept {
  try {
    const std::lock_guard held(LoggerLock());
    return WriteLogRow(type, platform::FormatWideV(format ? format : L"", args));
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CDBLogger::WriteLogRow(LogType type, const std::wstring& message) {
  const std::lock_guard held(LoggerLock());
  // Rows written before SetQueueId carry queue id 0. These locals are declared before the
  // statement, so they outlive it; the driver reads them by address when it executes.
  std::int32_t queueId = queueId_.value_or(0);
  std::int32_t logType = type;
  OdbcTimestamp stamp = LocalTimeNow();
  OdbcText text(message);

  // The handle is read afresh on each write, so a closed connection yields null here and the call
  // ends with E_FAIL.
  OdbcStatement statement = AllocateOdbcStatement(connection_ ? *connection_ : nullptr);
  if (!statement) return E_FAIL;
  void* const s = statement.get();
  const bool executed = PrepareOdbcStatement(s, kInsertLogRow) && BindOdbcInteger(s, 1, queueId) &&
                        BindOdbcInteger(s, 2, logType) && BindOdbcText(s, 3, text, kLongestSizedMessage) &&
                        BindOdbcTimestamp(s, 4, stamp) && ExecuteOdbcStatement(s);
  const std::optional<std::int64_t> rows = executed ? OdbcRowCount(s) : std::nullopt;
  // No count means that some step failed, and the statement still holds its diagnostic because the
  // chain stopped there. A count of zero returns E_FAIL without a message to the host logger.
  if (!rows && hostLogger_) {
    const std::wstring diagnostic = FirstOdbcDiagnostic(s);
    // The driver's text is data, never a format.
    if (!diagnostic.empty()) hostLogger_->ErrorLog(L"%s", diagnostic.c_str());
  }
  return rows && *rows != 0 ? S_OK : E_FAIL;
}
