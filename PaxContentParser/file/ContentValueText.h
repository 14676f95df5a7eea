#pragma once
// The text forms of values in the content description file: numbers,
// times and dates, real numbers with two decimals, and number pairs.

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/Records.h"

// Optional "+" or "-", then decimal digits that fit in 32 bits; "-" negates
// in two's complement, so "4294967295" and "-1" both give -1.
std::optional<LONG> ParseContentNumber(std::wstring_view text);

// The value as an unsigned 32-bit number ("uint" form) or signed ("int").
std::wstring FormatContentUint(LONG value);
std::wstring FormatContentInt(LONG value);

// "yyyy/mm/dd-hh:mm:ss.mmm" (23 characters), without milliseconds (19) or
// the date alone (10); the characters between the fields are not looked
// at. Fills time field by field from zero and stops at the first field that
// is no number: false then, or for any other length, with the fields read
// so far kept.
[[nodiscard]] bool ParseContentTime(std::wstring_view text, SYSTEMTIME& time);
std::optional<SYSTEMTIME> ParseContentTime(std::wstring_view text);

std::wstring FormatContentTime(const SYSTEMTIME& time);
std::wstring FormatContentDate(const SYSTEMTIME& time);

// A decimal floating-point text, whole, of a finite number ("nan" and
// "inf" are no frame rates).
std::optional<double> ParseContentReal(std::wstring_view text);
// Fixed point with two decimals, whatever the locale.
std::wstring FormatContentReal2(double value);

// "x:y"; a text without ":" gives its number twice. Both parts must read.
std::optional<SIZE> ParseContentPair(std::wstring_view text);
std::wstring FormatContentPair(SIZE pair);
