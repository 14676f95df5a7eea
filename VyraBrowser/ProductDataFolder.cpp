#include "VyraBrowser/ProductDataFolder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/text/Utf.h"

namespace {

// The value of an environment variable when it names an absolute folder.
[[nodiscard]] bool AbsoluteFolderFromEnvironment(const char* name, std::wstring& folder) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return false;
  folder = platform::Utf8ToWide(value);
  return true;
}

}  // namespace

HRESULT LocateProductDataFolder(std::wstring& folder) {
  std::wstring maker;
  if (!AbsoluteFolderFromEnvironment("VYRA_DATA_FOLDER", maker)) {
    std::wstring allUsers;
    if (!AbsoluteFolderFromEnvironment("XDG_DATA_HOME", allUsers)) {
      std::wstring home;
      if (!AbsoluteFolderFromEnvironment("HOME", home)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
      allUsers = AppendPath(AppendPath(home, L".local"), L"share");
    }
    maker = AppendPath(allUsers, L"Zarvo");
  }
  folder = AppendPath(maker, kProductName);
  return S_OK;
}

std::wstring AppendPath(const std::wstring& folder, const std::wstring& name) {
  const size_t first = name.find_first_not_of(L'/');
  if (first == std::wstring::npos) return folder;
  // Only the outer separators go: "/a/b/" becomes "a/b".
  const std::wstring part = name.substr(first, name.find_last_not_of(L'/') - first + 1);
  const size_t last = folder.find_last_not_of(L'/');
  // A folder of slashes alone is the root, so "/" and "a" give "/a".
  if (last == std::wstring::npos) return folder.empty() ? part : L"/" + part;
  return folder.substr(0, last + 1) + L'/' + part;
}

void CreatePrivateFolders(const std::string& path) {
  // The search starts behind the leading slash and makes parents first: "/a/b" makes "/a", then
  // "/a/b". mkdir fails harmlessly on folders that exist.
  for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1))
    mkdir(path.substr(0, end).c_str(), 0700);
  mkdir(path.c_str(), 0700);
}
