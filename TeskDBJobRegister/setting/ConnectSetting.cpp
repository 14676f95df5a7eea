/*
 * Loads the setting file through a local CDBSetting and copies its four values to the caller.
 * LoadConnectSetting builds the path in the program's folder and passes on the result of
 * LoadConnectSettingFile, which checks that the file is there, reads it and then checks that the
 * names needed for a connection are set.
 */
#include "TeskDBJobRegister/setting/ConnectSetting.h"

#include <filesystem>
#include <system_error>

#include "TeskDBJobRegister/setting/CDBSetting.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

HRESULT LoadConnectSettingFile(ITeskLogger* logger, const std::wstring& path, DBConnectValues& values) {
  return platform::GuardResult([&] {
    if (logger) logger->InfoLog(L"load ver.3 setting file");
    std::error_code error;
    // With an error code passed in, a path that cannot be queried gives false instead of a
    // filesystem exception, so it ends as not found, as does a folder of that name.
    if (!std::filesystem::is_regular_file(platform::PathFromWide(path), error)) {
      if (logger) logger->WarnLog(L"DB connect setting file (ver.3) couldn't be found : %s", path.c_str());
      return E_FAIL;
    }
    CDBSetting setting(path);
    const HRESULT hr = setting.Load();
    if (FAILED(hr)) {
      if (logger) logger->ErrorLog(L"DB connect setting file (ver.3) couldn't be loaded : %s", path.c_str());
      return hr;
    }
    if (logger) logger->InfoLog(L"DB connect setting file (ver.3) loaded : %s", path.c_str());
    // The database and user names are required; host and password are not checked and may reach
    // the caller empty.
    if (setting.DatabaseName().empty()) {
      if (logger) logger->ErrorLog(L"DBName not set in DB connect setting file");
      return E_FAIL;
    }
    if (setting.UserName().empty()) {
      if (logger) logger->WarnLog(L"DBUser not set in DB connect setting file");
      return E_FAIL;
    }
    values = {setting.Host(), setting.DatabaseName(), setting.UserName(), setting.Password()};
    return S_OK;
  });
}

HRESULT LoadConnectSetting(ITeskLogger* logger, DBConnectValues& values) {
  return platform::GuardResult([&] {
    if (logger) logger->InfoLog(L"load DB setting file");
    const std::wstring path = platform::WideFromPath(platform::ProgramFolder() / kConnectSettingFileName);
    return LoadConnectSettingFile(logger, path, values);
  });
}
