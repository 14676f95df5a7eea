/*
 * Looks up a folder and a program name in the registry, joins them and asks the file system, so
 * leftover registry entries alone don't count as an installation.
 */
#include "YolFileBrowser/optionpages/IsLivePlayerInstalled.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

bool IsLivePlayerInstalled() {
  platform::RegistryKey key;
  if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine,
                                         L"Software\\Halden\\Sorvand Live Player\\Installation", key)))
    return false;
  std::wstring folder, program;
  if (FAILED(key.GetString(L"InstallPath", folder)) || FAILED(key.GetString(L"AppFileName", program))) return false;
  const std::filesystem::path path =
      std::filesystem::path(platform::WideToUtf8(folder)) / std::filesystem::path(platform::WideToUtf8(program));
  // The overload with an error code doesn't throw; a path that can't be examined gives false, like
  // a missing file.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}
