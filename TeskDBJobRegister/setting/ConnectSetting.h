#pragma once
// The connection values a database connection takes from the job server's
// setting file "TeskManager.xml" beside the program, when it is asked to
// connect without a database or user name. Every step is logged to the
// caller's logger, when there is one; the password never is.
//
// Threads: any; each call reads the file on its own.

#include <string>

#include "TeskLogger.h"

inline constexpr wchar_t kConnectSettingFileName[] = L"TeskManager.xml";

struct DBConnectValues {
  std::wstring host;
  std::wstring databaseName;
  std::wstring userName;
  std::wstring password;
};

// The values of the setting file at path. E_FAIL for a file that is not
// there or names no database or no user; the failure of CDBSetting::Load for
// one that does not read whole. values is written only on success, so a
// caller connects only with a file read whole.
[[nodiscard]] HRESULT LoadConnectSettingFile(ITeskLogger* logger, const std::wstring& path, DBConnectValues& values);

// The same for the file beside the program.
[[nodiscard]] HRESULT LoadConnectSetting(ITeskLogger* logger, DBConnectValues& values);
