/*
 * Resolves file names found in a content file against the content's folder. ResolveContentFile
 * unifies the separators, lets absolute names pass, and checks a relative name for leaving the
 * folder before joining it. Both branches end in Normal, so results have one spelling. The work is
 * purely on the text of the path: no file needs to exist.
 */
#include "YolImHaldenContent/ContentPaths.h"

#include <filesystem>

#include "platform/text/Path.h"

using platform::PathFromWide;
using platform::WideFromPath;

std::wstring ContentFolderOf(std::wstring_view contentPath) {
  return WideFromPath(PathFromWide(contentPath).parent_path());
}

namespace {

// Normal form that keeps the leading pair of slashes of a share path, which
// the path library would fold into one.
std::wstring Normal(const std::filesystem::path& path) {
  const std::wstring text = WideFromPath(path);
  // Exactly two leading slashes mark a share; three or more are an ordinary root and may be folded
  // to one.
  if (!text.starts_with(L"//") || text.starts_with(L"///")) return WideFromPath(path.lexically_normal());
  // One slash is cut off before normalising and put back after: "//srv/a/../b" becomes
  // "/srv/a/../b", then "/srv/b", then "//srv/b".
  return L"/" + WideFromPath(PathFromWide(text.substr(1)).lexically_normal());
}

}  // namespace

std::optional<std::wstring> ResolveContentFile(std::wstring_view contentFolder, std::wstring_view name) {
  std::wstring slashed(name);
  // Must come before any path parsing, because a backslash is an ordinary character to the path
  // library here.
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  const std::filesystem::path named = PathFromWide(slashed);
  if (named.is_absolute()) return Normal(named);
  const std::filesystem::path inside = named.lexically_normal();
  // Normalising moves any ".." that is left over to the front, so the first component is enough to
  // test: "a/../../b" becomes "../b" and is refused, "a/../b" becomes "b" and passes. An empty
  // name is refused too.
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  return Normal(PathFromWide(contentFolder) / inside);
}

std::wstring FileStem(std::wstring_view path) { return WideFromPath(PathFromWide(path).stem()); }

std::wstring FileName(std::wstring_view path) { return WideFromPath(PathFromWide(path).filename()); }
