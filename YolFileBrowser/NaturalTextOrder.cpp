#include "YolFileBrowser/NaturalTextOrder.h"

#include <cstddef>

namespace {

// A text is a sequence of tokens: a number (a maximal run of digits) or one
// other character. Tokens order by class first, then within their class.
enum TokenClass : char32_t { kSymbol = 0, kNumber = 1, kLetter = 2 };
constexpr int kClassShift = 24;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Case folding of the scripts clip texts use: ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic and the full-width Latin letters. A value that
// is no code point counts as U+FFFD.
char32_t Fold(wchar_t c) {
  const auto code = static_cast<char32_t>(c);
  if (code > 0x10FFFF) return 0xFFFD;
  if ((code >= U'A' && code <= U'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7)) return code + 0x20;
  if (code >= 0x100 && code <= 0x17E && code != 0x130 && code != 0x131) {
    if (code == 0x178) return 0xFF;
    // Upper-case letters sit on even code points in two stretches, on odd
    // ones in two others; their lower-case partners follow them.
    const bool evenUpper = code <= 0x137 || (code >= 0x14A && code <= 0x177);
    const bool oddUpper = (code >= 0x139 && code <= 0x148) || code >= 0x179;
    return (evenUpper && code % 2 == 0) || (oddUpper && code % 2 == 1) ? code + 1 : code;
  }
  if (code >= 0x391 && code <= 0x3AB && code != 0x3A2) return code + 0x20;
  if (code >= 0x410 && code <= 0x42F) return code + 0x20;
  if (code >= 0x400 && code <= 0x40F) return code + 0x50;
  if (code >= 0xFF21 && code <= 0xFF3A) return code + 0x20;
  return code;
}

TokenClass ClassOf(char32_t folded) {
  const bool asciiLetter = folded >= U'a' && folded <= U'z';
  return folded < 0x80 && !asciiLetter ? kSymbol : kLetter;
}

// The digits of the number starting at begin without its leading zeros;
// end receives the position after the run.
std::wstring_view Significant(std::wstring_view text, std::size_t begin, std::size_t& end) {
  end = begin;
  while (end < text.size() && IsDigit(text[end])) ++end;
  std::size_t first = begin;
  while (first < end && text[first] == L'0') ++first;
  return text.substr(first, end - first);
}

int Sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

int CompareNaturalText(std::wstring_view a, std::wstring_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool numberA = IsDigit(a[i]);
    const bool numberB = IsDigit(b[j]);
    if (numberA && numberB) {
      std::size_t endA = 0;
      std::size_t endB = 0;
      const std::wstring_view digitsA = Significant(a, i, endA);
      const std::wstring_view digitsB = Significant(b, j, endB);
      if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size() ? -1 : 1;
      if (const int order = digitsA.compare(digitsB); order != 0) return Sign(order);
      i = endA;
      j = endB;
      continue;
    }
    const char32_t foldedA = Fold(a[i]);
    const char32_t foldedB = Fold(b[j]);
    const TokenClass classA = numberA ? kNumber : ClassOf(foldedA);
    const TokenClass classB = numberB ? kNumber : ClassOf(foldedB);
    if (classA != classB) return classA < classB ? -1 : 1;
    if (foldedA != foldedB) return foldedA < foldedB ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

std::u32string NaturalSortKey(std::wstring_view text) {
  std::u32string key;
  AppendNaturalSortKey(text, key);
  return key;
}

// A number becomes its class mark, its count of significant digits plus one
// and the digits; any other character its class mark with its folded code.
// Code points need 21 bits, so the class sits above them.
void AppendNaturalSortKey(std::wstring_view text, std::u32string& key) {
  key.reserve(key.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (IsDigit(text[i])) {
      std::size_t end = 0;
      const std::wstring_view digits = Significant(text, i, end);
      key += static_cast<char32_t>(kNumber << kClassShift);
      key += static_cast<char32_t>(digits.size() + 1);
      for (const wchar_t digit : digits) key += static_cast<char32_t>(digit);
      i = end;
      continue;
    }
    const char32_t folded = Fold(text[i]);
    key += static_cast<char32_t>(ClassOf(folded) << kClassShift) | folded;
    ++i;
  }
}
