/*
 * Orders clip paths by case-folded characters under one rule, CompareClipPaths. The collation
 * callback converts SQLite's UTF-16 operands and calls it, and the equality test on stored text
 * turns to it when surrogates occur, otherwise comparing unit by unit without a conversion.
 */
#include "YolFileBrowser/clipcache/ClipIdentity.h"

#include <algorithm>
#include <cwctype>

#include "platform/text/Utf.h"

namespace {

wint_t Fold(wchar_t c) { return std::towlower(static_cast<wint_t>(c)); }

int CompareUtf16(void*, int lengthA, const void* a, int lengthB, const void* b) {
  // SQLite gives the lengths in bytes, so 8 bytes make a view of 4 units.
  const std::wstring textA = platform::Utf16ToWide(
      std::u16string_view(static_cast<const char16_t*>(a), static_cast<std::size_t>(lengthA) / sizeof(char16_t)));
  const std::wstring textB = platform::Utf16ToWide(
      std::u16string_view(static_cast<const char16_t*>(b), static_cast<std::size_t>(lengthB) / sizeof(char16_t)));
  return CompareClipPaths(textA, textB);
}

}  // namespace

int CompareClipPaths(std::wstring_view a, std::wstring_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    const wint_t x = Fold(a[i]);
    const wint_t y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // The paths agree over the common length, so the shorter sorts first: "ab" before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool ClipPathsEqual(std::wstring_view a, std::u16string_view stored) {
  // Without surrogates each UTF-16 unit is its character, and the stored
  // path need not be converted first.
  if (std::any_of(stored.begin(), stored.end(), [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }))
    return ClipPathsEqual(a, platform::Utf16ToWide(stored));
  if (a.size() != stored.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto unit = static_cast<wchar_t>(stored[i]);
    if (a[i] != unit && Fold(a[i]) != Fold(unit)) return false;
  }
  return true;
}

int RegisterClipPathCollation(sqlite3* db) {
  // The aligned encoding has SQLite pass text on even addresses, which the cast to char16_t in
  // CompareUtf16 relies on.
  return sqlite3_create_collation_v2(db, kClipPathCollation, SQLITE_UTF16_ALIGNED, nullptr, CompareUtf16, nullptr);
}
