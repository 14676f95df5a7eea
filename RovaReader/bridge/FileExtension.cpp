/*
 * Cuts the extension out of a path without copying and compares extensions one character at a
 * time.
 */
#include "RovaReader/bridge/FileExtension.h"

#include <algorithm>

namespace {

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

// The result points into path's characters and must not outlive them. "/a.b/c" gives an empty
// view.
std::wstring_view FileExtension(std::wstring_view path) {
  const size_t slash = path.find_last_of(L'/');
  const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring_view::npos ? std::wstring_view{} : name.substr(dot);
}

bool SameExtension(std::wstring_view a, std::wstring_view b) {
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return FoldAscii(x) == FoldAscii(y); });
}
