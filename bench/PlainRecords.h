#pragma once
// What the plain peers share when they loop over the same clip records as
// ours: texts folded character by character with the C library's towlower
// (set the locale to C.UTF-8 first), and an orderable key of a date.

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <string>
#include <string_view>

#include "platform/win/Records.h"

namespace bench {

inline wchar_t FoldWithTowlower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

inline std::wstring FoldedWithTowlower(std::wstring_view text) {
  std::wstring folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldWithTowlower);
  return folded;
}

// True when the text (null is empty) holds the folded word, each character
// of the text folded while searching.
inline bool ContainsFolded(const wchar_t* text, std::wstring_view foldedWord) {
  const std::wstring_view view(text ? text : L"");
  return std::search(view.begin(), view.end(), foldedWord.begin(), foldedWord.end(),
                     [](wchar_t a, wchar_t b) { return FoldWithTowlower(a) == b; }) != view.end();
}

// Milliseconds in an order that follows the calendar (not a duration).
inline std::int64_t DateKey(const SYSTEMTIME& d) {
  const std::int64_t day = (std::int64_t{d.wYear} * 13 + d.wMonth) * 32 + d.wDay;
  return ((day * 24 + d.wHour) * 60 + d.wMinute) * 60'000 + d.wSecond * 1000 + d.wMilliseconds;
}

}  // namespace bench
