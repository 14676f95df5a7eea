#include "YolImHaldenContent/ContentPaths.h"

#include <filesystem>

#include "platform/text/Path.h"

using platform::PathFromWide;
using platform::WideFromPath;

std::wstring ContentFolderOf(std::wstring_view contentPath) {
  return WideFromPath(PathFromWide(contentPath).parent_path());
}

std::optional<std::wstring> ResolveContentFile(std::wstring_view contentFolder, std::wstring_view name) {
  std::wstring slashed(name);
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  const std::filesystem::path named = PathFromWide(slashed);
  if (named.is_absolute()) return WideFromPath(named.lexically_normal());
  const std::filesystem::path inside = named.lexically_normal();
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return WideFromPath((PathFromWide(contentFolder) / inside).lexically_normal());
}

std::wstring FileStem(std::wstring_view path) { return WideFromPath(PathFromWide(path).stem()); }

std::wstring FileName(std::wstring_view path) { return WideFromPath(PathFromWide(path).filename()); }
