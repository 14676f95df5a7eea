/*
 * Makes and checks the names and paths that a copy writes to. Wide text becomes a path through
 * PathOf and text again through TextOf, so both directions use UTF-8. Length limits are therefore
 * counted in UTF-8 bytes, not in characters.
 */
#include "YolFileBrowser/copy/CopyNameRules.h"

#include "common/files/FileAccess.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

bool IsRefused(wchar_t c) {
  return c < 0x20 || c == 0x7F || std::wstring_view(L"/\\:*?\"<>|").find(c) != std::wstring_view::npos;
}

void TrimTrailingDotsAndBlanks(std::wstring& name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
}

std::size_t Utf8Length(std::wstring_view text) { return platform::WideToUtf8(text).size(); }

// Cuts whole characters off the end until the text fits.
void CutToBytes(std::wstring& text, std::size_t bytes) {
  while (!text.empty() && Utf8Length(text) > bytes) text.pop_back();
}

}  // namespace

// An empty name stays empty, but one that loses all its characters becomes "_".
std::wstring SanitiseCopyComponent(std::wstring_view name) {
  if (name.empty()) return {};
  // "." and ".." lose their dots here and come back as "_".
  std::wstring result(name);
  for (wchar_t& c : result)
    if (IsRefused(c)) c = L'_';
  // Cutting comes before trimming because the cut can leave a dot or blank at the new end.
  CutToBytes(result, kMaxCopyComponentBytes);
  TrimTrailingDotsAndBlanks(result);
  return result.empty() ? L"_" : result;
}

std::optional<std::filesystem::path> MakeSequentialFileName(const std::filesystem::path& folder,
                                                            const std::wstring& fileName) {
  const std::filesystem::path plain = folder / PathOf(fileName);
  if (!NameTaken(TextOf(plain))) return plain;
  const std::filesystem::path file = PathOf(fileName);
  const std::wstring extension = TextOf(file.extension());
  std::wstring stem = TextOf(file.stem());
  // The 5 bytes are the "-" and four digits, so "clip.mov" can become "clip-0001.mov" within the
  // limit. The stem is shortened, never the extension.
  CutToBytes(stem, kMaxCopyComponentBytes - Utf8Length(extension) - 5);
  for (int number = 1; number <= 9999; ++number) {
    const std::filesystem::path candidate =
        folder / PathOf(platform::FormatWide(L"%s-%04d%s", stem.c_str(), number, extension.c_str()));
    if (!NameTaken(TextOf(candidate))) return candidate;
  }
  return std::nullopt;
}

// Symbolic links and ".." are resolved first, and the path need not exist yet. With root "/a",
// "/a/b/../../c" resolves to "/c", which is "../c" seen from the root, and is refused. The root
// itself counts as under it, and a path that cannot be resolved does not.
bool ResolvesUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
  std::error_code error;
  const std::filesystem::path resolvedRoot = std::filesystem::weakly_canonical(root, error);
  if (error) return false;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const std::filesystem::path relative = resolved.lexically_relative(resolvedRoot);
  return !relative.empty() && *relative.begin() != "..";
}

std::filesystem::path PathOf(std::wstring_view text) { return std::filesystem::path(platform::WideToUtf8(text)); }

std::wstring TextOf(const std::filesystem::path& path) { return platform::Utf8ToWide(path.native()); }
