/*
 * Turns numbers, times, reals and pairs into text and back, with no state kept between calls.
 * Parsers report bad text through an empty optional or false, and the pair functions are built on
 * the number functions.
 */
#include "PaxContentParser/file/ContentValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/text/Utf.h"

std::optional<LONG> ParseContentNumber(std::wstring_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
    negative = text.front() == L'-';
    text.remove_prefix(1);
  }
  // Refuses a lone sign as well as empty text.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the text is;
    // "4294967296" is refused at its last digit.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  auto bits = static_cast<std::uint32_t>(value);
  // Unsigned subtraction wraps where signed negation could overflow: for "-1", 1 becomes
  // 0xFFFFFFFF, which is -1 as a LONG.
  if (negative) bits = 0u - bits;
  return static_cast<LONG>(bits);
}

std::wstring FormatContentUint(LONG value) { return std::to_wstring(static_cast<std::uint32_t>(value)); }

std::wstring FormatContentInt(LONG value) { return std::to_wstring(value); }

bool ParseContentTime(std::wstring_view text, SYSTEMTIME& time) {
  time = SYSTEMTIME{};
  if (text.size() != 23 && text.size() != 19 && text.size() != 10) return false;
  struct Field {
    std::size_t position;
    std::size_t length;
    WORD SYSTEMTIME::*member;
  };
  static constexpr Field kFields[] = {
      {0, 4, &SYSTEMTIME::wYear},          {5, 2, &SYSTEMTIME::wMonth},   {8, 2, &SYSTEMTIME::wDay},
      {11, 2, &SYSTEMTIME::wHour},         {14, 2, &SYSTEMTIME::wMinute}, {17, 2, &SYSTEMTIME::wSecond},
      {20, 3, &SYSTEMTIME::wMilliseconds},
  };
  for (const Field& field : kFields) {
    // A shorter text ends here with the remaining fields at zero: with 10 characters the hour
    // would need 13, with 19 the milliseconds would need 23.
    if (field.position + field.length > text.size()) break;
    unsigned value = 0;
    for (wchar_t c : text.substr(field.position, field.length)) {
      if (c < L'0' || c > L'9') return false;
      value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    // At most four digits, so the value fits a WORD. Ranges are not checked: month 13 is stored as
    // read.
    time.*field.member = static_cast<WORD>(value);
  }
  return true;
}

// Drops the partly filled time on failure; use the other overload to keep the fields read so far.
std::optional<SYSTEMTIME> ParseContentTime(std::wstring_view text) {
  SYSTEMTIME time;
  if (!ParseContentTime(text, time)) return std::nullopt;
  return time;
}

std::wstring FormatContentTime(const SYSTEMTIME& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d-%02d:%02d:%02d.%03d", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond, time.wMilliseconds);
  return platform::Utf8ToWide(text);
}

std::wstring FormatContentDate(const SYSTEMTIME& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", time.wYear, time.wMonth, time.wDay);
  return platform::Utf8ToWide(text);
}

std::optional<double> ParseContentReal(std::wstring_view text) {
  const std::string narrow = platform::WideToUtf8(text);
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  // std::from_chars accepts a minus but no leading plus.
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // The stop check refuses trailing text such as "30fps"; the finite check is needed because
  // from_chars accepts "inf" and "nan".
  if (begin == end || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::wstring FormatContentReal2(double value) {
  // The largest double has 309 digits before the point; with sign, point and two decimals that
  // makes 313 characters.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return platform::Utf8ToWide(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
}

std::optional<SIZE> ParseContentPair(std::wstring_view text) {
  const std::size_t colon = text.find(L':');
  // Without a colon, substr takes the whole text, so "512" gives 512 and 512. "3:4:5" fails
  // because its second part is "4:5".
  const auto first = ParseContentNumber(text.substr(0, colon));
  const auto second = colon == std::wstring_view::npos ? first : ParseContentNumber(text.substr(colon + 1));
  if (!first || !second) return std::nullopt;
  return SIZE{*first, *second};
}

std::wstring FormatContentPair(SIZE pair) { return FormatContentInt(pair.cx) + L":" + FormatContentInt(pair.cy); }
