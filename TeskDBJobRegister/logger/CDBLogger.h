#pragma once
// The job logger of a database connection: every message becomes one row
// of the job server's t_log, with its level, the queue id of its job and
// the local time. It has no reference count of its own: AddRef and Release
// are its owner's (the connection), which destroys it when it disconnects.
//
// Threads: any; one lock shared by every job logger of the process makes
// each message one whole row.

#include <cstdarg>
#include <optional>

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskLogger.h"
#include "platform/com/ComPtr.h"

class CDBLogger final : public ITeskLogger, public ITeskLoggerV, public ITeskLoggerQueueSetting {
 public:
  // connection is where the owner keeps its connection handle, read at each
  // write; hostLogger, when given, hears the driver's message of a failed
  // write.
  CDBLogger(IUnknown* owner, const OdbcConnectionHandle* connection, ITeskLogger* hostLogger);
  virtual ~CDBLogger();
  CDBLogger(const CDBLogger&) = delete;
  CDBLogger& operator=(const CDBLogger&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;
  ULONG AddRef() noexcept override { return owner_->AddRef(); }
  ULONG Release() noexcept override { return owner_->Release(); }

  HRESULT InfoLog(const wchar_t* format, ...) noexcept override;
  HRESULT DebugLog(const wchar_t* format, ...) noexcept override;
  HRESULT WarnLog(const wchar_t* format, ...) noexcept override;
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override;
  HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept override;
  HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept override;
  HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept override;
  HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept override;

  HRESULT SetQueueId(INT queueId) noexcept override;

  // The levels as t_log stores them.
  enum LogType : std::int32_t { Debug = 0, Info = 1, Warn = 2, Error = 3 };
  // Writes one row of message as it stands: S_OK when the driver counted a
  // row, else E_FAIL after telling the host logger the driver's message.
  [[nodiscard]] HRESULT WriteLogRow(LogType type, const std::wstring& message);

 private:
  [[nodiscard]] HRESULT Log(LogType type, const wchar_t* format, va_list args) noexcept;

  IUnknown* owner_;
  const OdbcConnectionHandle* connection_;
  platform::ComPtr<ITeskLogger> hostLogger_;
  std::optional<INT> queueId_;
};
