#pragma once
// The registry as a file-backed store, with the keys and string values of
// the Windows registry: enough for a COM server to register its class and
// for a tool to look it up. Each root is one text file in the registry
// folder, in the layout of a ".reg" export:
//
//   [CLSID\{1F64063A-E407-4BAD-AB59-CE017015D2CB}]
//   @="Default value"
//   "ThreadingModel"="Both"
//
// Key and value names compare without regard to case, as on Windows.
// Changes are written through a temporary file under an exclusive lock, so
// that processes sharing the store never see half a file.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Result.h"

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

// $VYRA_REGISTRY_FOLDER when set (tests), else "Zarvo/Registry" under
// $XDG_CONFIG_HOME (by default ~/.config).
std::filesystem::path RegistryFolder();

// A key below a root, such as L"CLSID\\{...}\\InProcServer32".
class RegistryKey {
 public:
  // Opens the key, creating it and its missing parents.
  [[nodiscard]] static HRESULT Create(RegistryRoot root, std::wstring_view path, RegistryKey& key);
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the key does not exist.
  [[nodiscard]] static HRESULT Open(RegistryRoot root, std::wstring_view path, RegistryKey& key);

  // An empty name is the key's default value.
  [[nodiscard]] HRESULT SetString(std::wstring_view name, std::wstring_view value) const;
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the key or value is gone.
  [[nodiscard]] HRESULT GetString(std::wstring_view name, std::wstring& value) const;
  // The names of the keys directly below this one, in the store's order.
  [[nodiscard]] HRESULT SubKeyNames(std::vector<std::wstring>& names) const;

 private:
  RegistryRoot root_ = RegistryRoot::ClassesRoot;
  std::wstring path_;
};

// Deletes the key with its values and every key below it;
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when it does not exist.
[[nodiscard]] HRESULT DeleteRegistryTree(RegistryRoot root, std::wstring_view path);

}  // namespace platform
