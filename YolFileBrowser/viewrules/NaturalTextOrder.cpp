#include "YolFileBrowser/viewrules/NaturalTextOrder.h"

#include <cstddef>
#include <cstdint>

namespace {

// A text is a sequence of tokens: a number (a maximal run of digits) or one
// other character. Tokens order by class first, then within their class.
enum TokenClass { kSymbol, kNumber, kLetter };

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

std::string NaturalSortKey(std::wstring_view text) {
  std::string key;
  AppendNaturalSortKey(text, key);
  return key;
}

namespace {

// Key units: a symbol is its code plus 1 (1 to 0x80), a number's mark
// 0x81, a letter 0x82 plus its folded code; after a number's mark come its
// count of significant digits plus 1 and its digits as bytes.
constexpr std::uint32_t kNumberMark = 0x81;
constexpr std::uint32_t kLetterBase = 0x82;

// The units in the multi-byte form of UTF-8 (extended to 31 bits), whose
// byte order is the order of the values and in which no unit is a prefix of
// another; the keys compare with memcmp.
void AppendUnit(std::uint32_t unit, std::string& key) {
  if (unit < 0x80) {
    key += static_cast<char>(unit);
    return;
  }
  const int extra = unit < 0x800 ? 1 : unit < 0x10000 ? 2 : unit < 0x200000 ? 3 : unit < 0x4000000 ? 4 : 5;
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  key += static_cast<char>(kLead[extra] | (unit >> (6 * extra)));
  for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6) key += static_cast<char>(0x80 | ((unit >> shift) & 0x3F));
}

}  // namespace

void AppendNaturalSortKey(std::wstring_view text, std::string& key) {
  key.reserve(key.size() + text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size();) {
    if (IsDigit(text[i])) {
      std::size_t end = 0;
      const std::wstring_view digits = Significant(text, i, end);
      AppendUnit(kNumberMark, key);
      AppendUnit(static_cast<std::uint32_t>(digits.size() + 1), key);
      for (const wchar_t digit : digits) key += static_cast<char>(digit);
      i = end;
      continue;
    }
    const char32_t folded = Fold(text[i]);
    AppendUnit(ClassOf(folded) == kSymbol ? folded + 1 : kLetterBase + folded, key);
    ++i;
  }
}
