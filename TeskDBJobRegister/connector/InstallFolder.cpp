/*
 * Looks through a fixed list of registry keys under the local machine root and returns the first
 * recorded install folder that exists on disk.
 */
#include "TeskDBJobRegister/connector/InstallFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/text/Path.h"
#include "platform/win/Registry.h"

namespace {

struct InstallKey {
  const wchar_t* path;
  const wchar_t* valueMissing;
  const wchar_t* folderMissing;
};

// The order is the priority: the second key is looked at only when the first gives no usable
// folder.
constexpr InstallKey kInstallKeys[] = {
    {L"Software\\Halden\\Paloma Tevro\\Installation", L"Paloma Tevro installation registry entry not found",
     L"Paloma Tevro installation registry entry found. but directory not found"},
    {L"Software\\Halden\\Corvane Tevro\\Installation", L"Corvane Tevro installation registry entry not found",
     L"Corvane Tevro installation registry entry found. but directory not found"},
};

// The longest folder text taken from the store.
constexpr std::size_t kLongestFolder = 1024;

}  // namespace

std::optional<std::wstring> FindJobServerInstallFolder(ITeskLogger* logger) {
  for (const InstallKey& key : kInstallKeys) {
    platform::RegistryKey opened;
    if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, key.path, opened))) continue;
    std::wstring folder;
    if (FAILED(opened.GetString(L"InstallPath", folder))) {
      if (logger) logger->WarnLog(L"%s", key.valueMissing);
      continue;
    }
    std::error_code error;
    // The cheap text checks come first, so an empty text or one of 1025 characters never reaches
    // the file system. With the error argument, is_directory returns false on a failure instead of
    // throwing.
    if (folder.empty() || folder.size() > kLongestFolder ||
        !std::filesystem::is_directory(platform::PathFromWide(folder), error)) {
      if (logger) logger->WarnLog(L"%s", key.folderMissing);
      continue;
    }
    return folder;
  }
  return std::nullopt;
}
