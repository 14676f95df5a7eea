/*
 * Finds the live player through its registry values and starts it. FindLivePlayer returns an empty
 * text unless the joined path is an absolute, regular, executable file, and StartLivePlayer turns
 * an empty text into E_FAIL without trying a start.
 */
#include "YolFileBrowser/panels/CTargetPanelLivePlayer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "YolFileBrowser/panels/CCustomButtonLaunch.h"
#include "common/log/JovLog.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace {

constexpr const wchar_t* kLivePlayerKey = L"Software\\Halden\\Sorvand Live Player\\Installation";
// The buffer each value was read into, terminator included.
constexpr std::size_t kValueBytes = 2048;

// The size is counted in 16-bit units, whatever the width of wchar_t: 1023 characters and the
// terminator make 2048 bytes and pass, 1024 characters are refused.
[[nodiscard]] bool ReadValue(const platform::RegistryKey& key, const wchar_t* name, std::wstring& value) {
  return SUCCEEDED(key.GetString(name, value)) && (value.size() + 1) * sizeof(char16_t) <= kValueBytes;
}

}  // namespace

std::wstring FindLivePlayer() {
  // The store keeps one view: the 64-bit and 32-bit keys of Windows are one here.
  platform::RegistryKey key;
  if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kLivePlayerKey, key))) return {};
  std::wstring folder;
  std::wstring file;
  if (!ReadValue(key, L"InstallPath", folder) || !ReadValue(key, L"AppFileName", file)) return {};
  const std::filesystem::path program =
      (std::filesystem::path(platform::WideToUtf8(folder)) / platform::WideToUtf8(file)).lexically_normal();
  struct stat status {};
  // A relative path would depend on the current working directory, so it is refused before the
  // file is looked at.
  if (!program.is_absolute() || stat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      access(program.c_str(), X_OK) != 0)
    return {};
  return platform::Utf8ToWide(program.string());
}

HRESULT StartLivePlayer(const std::wstring& program, IJovLogWriter* log) {
  const CJovLog logger(log);
  logger.Info(L"OnBnClickedButtonLive");
  logger.Info(L"ShellExecuteEx() - lpFile : %s", program.c_str());
  std::wstring error;
  const HRESULT hr = program.empty() ? E_FAIL : StartDetachedProgram(platform::WideToUtf8(program), {}, &error);
  if (SUCCEEDED(hr)) {
    logger.Info(L"ShellExecuteEx() succeeded");
  } else {
    logger.Error(L"ShellExecuteEx() failed : %d (%s)", static_cast<int>(hr), error.c_str());
  }
  // Logged after success and failure alike as soon as the start returns; the player runs detached
  // and is not waited for.
  logger.Info(L"player closed");
  return hr;
}
