#include "JovFilePlayer/services/fileutil/PlayerPaths.h"

#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <vector>

#include "common/files/NetworkPaths.h"
#include "platform/text/Utf.h"

namespace {

bool HasShortcutExtension(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
  std::wstring extension = path.substr(dot);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension == L".lnk";
}

std::wstring CurrentFolder() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return platform::Utf8ToWide(buffer.data());
}

// Splits on both separators and folds "." and ".."; ".." never climbs above
// the first keep components (the root, or a UNC path's server and share).
std::wstring Fold(const std::wstring& path, std::wstring prefix, std::size_t keep) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(L"/\\", start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (parts.size() > keep) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::wstring result = std::move(prefix);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += L'/';
    result += parts[i];
  }
  return result;
}

}  // namespace

BOOL ResolveShortcut(const std::wstring& path, std::wstring& target) {
  if (HasShortcutExtension(path)) return FALSE;
  target = path;
  return TRUE;
}

BOOL GetCanonicalPath(const std::wstring& path, std::wstring& canonical, const MountTable& mounts) {
  std::wstring target;
  if (path.empty() || !ResolveShortcut(path, target)) return FALSE;
  if (IsUncPath(target)) {
    canonical = Fold(target, L"//", 2);
    return TRUE;
  }
  if (target.front() != L'/') {
    const std::wstring folder = CurrentFolder();
    if (folder.empty()) return FALSE;
    target = folder + L'/' + target;
  }
  canonical = GetUncPath(Fold(target, L"/", 0), mounts);
  return TRUE;
}
