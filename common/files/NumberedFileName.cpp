/*
 * Tries candidate names one after another until NameTaken refuses one, and splits a path into the
 * stem and extension from which such names are built.
 */
#include "common/files/NumberedFileName.h"

#include "common/files/FileAccess.h"
#include "platform/text/Format.h"

namespace {

constexpr int kLastNumber = 9999;

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'/') return folder + name;
  return folder + L'/' + name;
}

}  // namespace

std::optional<std::wstring> FirstFreeNumberedName(const std::wstring& folder, const std::wstring& stem,
                                                  const std::wstring& extension) {
  std::wstring candidate = InFolder(folder, stem + extension);
  // Each pass tests the name built by the pass before, so the loop runs one past kLastNumber: pass
  // 10000 is the one that tests "-9999".
  for (int number = 1; number <= kLastNumber + 1; ++number) {
    if (!NameTaken(candidate)) return candidate;
    candidate = InFolder(folder, platform::FormatWide(L"%s-%04d%s", stem.c_str(), number, extension.c_str()));
  }
  return std::nullopt;
}

FileNameParts SplitFileName(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // The folder is cut off first, so a dot in a folder name does not count: "/x.d/clip" has no
  // extension.
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}
