#include "YolImHaldenContent/ContentPaths.h"

#include <filesystem>

namespace {

std::filesystem::path WidePath(std::wstring_view text) { return std::filesystem::path(std::wstring(text)); }

}  // namespace

std::wstring ContentFolderOf(std::wstring_view contentPath) { return WidePath(contentPath).parent_path().wstring(); }

std::optional<std::wstring> ResolveContentFile(std::wstring_view contentFolder, std::wstring_view name) {
  std::wstring slashed(name);
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  const std::filesystem::path named(slashed);
  if (named.is_absolute()) return named.lexically_normal().wstring();
  const std::filesystem::path inside = named.lexically_normal();
  if (inside.empty() || *inside.begin() == L"..") return std::nullopt;
  return (WidePath(contentFolder) / inside).lexically_normal().wstring();
}

std::wstring FileStem(std::wstring_view path) { return WidePath(path).stem().wstring(); }

std::wstring FileName(std::wstring_view path) { return WidePath(path).filename().wstring(); }
