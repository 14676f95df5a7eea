/*
 * Checks the text that the wide formatter produces when it follows the Windows reading of printf
 * formats, where %s is wide and %S is narrow. Most cases go through FormatWide, whose arguments
 * are checked at compile time; formats that check would refuse go through FormatUnchecked to the
 * va_list version. The later tests cover input that could make a formatter read or write where it
 * must not.
 */
#include "platform/text/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using platform::FormatWide;

// The run-time formatter without the compile-time check, for formats that
// the check rightly refuses but the formatter must still survive.
std::wstring FormatUnchecked(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = platform::FormatWideV(format, args);
  va_end(args);
  return text;
}

TEST(Format, WindowsMeaningOfStringAndCharacterConversions) {
  EXPECT_EQ(FormatWide(L"[%s]", L"wide \u00e9"), L"[wide \u00e9]");
  // The bytes C3 A9 are the UTF-8 form of U+00E9, so two narrow bytes become one wide character.
  EXPECT_EQ(FormatWide(L"[%S]", "narrow \xC3\xA9"), L"[narrow \u00e9]");
  EXPECT_EQ(FormatWide(L"[%hs|%ls|%ws]", "h", L"l", L"w"), L"[h|l|w]");
  EXPECT_EQ(FormatWide(L"[%c%C%hc%lc]", L'\u00e9', 'b', 'c', L'd'), L"[\u00e9bcd]");
  // The casts give each null its text type; a bare nullptr would be classed as another kind of
  // pointer.
  EXPECT_EQ(FormatWide(L"%s and %S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
            L"(null) and (null)");
}

TEST(Format, WidthPrecisionAndAlignment) {
  struct Case {
    std::wstring actual;
    std::wstring expected;
  };
  // Width counts the sign and the point: %05d of -42 gives -0042, and %08.3f of 3.14159 rounds to
  // 3.142 and pads to 0003.142. A star takes its number from the argument before the value.
  const Case cases[] = {
      {FormatWide(L"[%8s]", L"abc"), L"[     abc]"},   {FormatWide(L"[%-8s]", L"abc"), L"[abc     ]"},
      {FormatWide(L"[%.2s]", L"abc"), L"[ab]"},        {FormatWide(L"[%*s]", 5, L"ab"), L"[   ab]"},
      {FormatWide(L"[%-*S]", 4, "ab"), L"[ab  ]"},     {FormatWide(L"[%.*S]", 1, "xyz"), L"[x]"},
      {FormatWide(L"[%05d]", -42), L"[-0042]"},        {FormatWide(L"[%+d]", 7), L"[+7]"},
      {FormatWide(L"[%-5d]", 7), L"[7    ]"},          {FormatWide(L"[%08.3f]", 3.14159), L"[0003.142]"},
      {FormatWide(L"[%.2e]", 12345.0), L"[1.23e+04]"}, {FormatWide(L"[%#x|%X|%o]", 255u, 255u, 8u), L"[0xff|FF|10]"},
      {FormatWide(L"[%3c]", L'z'), L"[  z]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, IntegerSizesFollowWindows) {
  EXPECT_EQ(FormatWide(L"%I64d %I64u %I64x", INT64_MIN, UINT64_MAX, std::uint64_t{0x123456789A}),
            L"-9223372036854775808 18446744073709551615 123456789a");
  EXPECT_EQ(FormatWide(L"%lld %llu", -5LL, 5ULL), L"-5 5");
  EXPECT_EQ(FormatWide(L"%I32d %ld %lu", INT32_MIN, std::int32_t{-1}, std::uint32_t{0xFFFFFFFF}),
            L"-2147483648 -1 4294967295");
  EXPECT_EQ(FormatWide(L"%Iu %zu", SIZE_MAX, std::size_t{3}), L"18446744073709551615 3");
  EXPECT_EQ(FormatWide(L"%u %x", 0x80000000u, 0xDEADBEEFu), L"2147483648 deadbeef");
  EXPECT_EQ(FormatWide(L"hr = 0x%08X", 0x80042019u), L"hr = 0x80042019");
}

TEST(Format, SpecialCases) {
  EXPECT_EQ(FormatWide(L"100%%"), L"100%");
  int untouched = 7;
  // %n takes its pointer argument but writes nothing through it; the 1 that follows still reaches
  // %d.
  EXPECT_EQ(FormatWide(L"a%nb%d", &untouched, 1), L"ab1");
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(FormatWide(L"%y %d", 3), L"%y 3") << "an unknown conversion takes no argument";
  EXPECT_EQ(FormatWide(L"tail %"), L"tail %");
  // A long result must come back whole, not cut to some fixed buffer.
  EXPECT_EQ(FormatWide(L"%s", std::wstring(5000, L'x').c_str()).size(), 5000u);
  EXPECT_EQ(FormatWide(L"%d", INT_MAX), L"2147483647");
  EXPECT_EQ(FormatUnchecked(nullptr), L"");
}

TEST(Format, PrecisionBoundsTheStringRead) {
  // Fixed-size character arrays with no terminator, on the heap so that a
  // read past their end is caught.
  const auto wide = std::make_unique<wchar_t[]>(3);
  // Exactly the three letters are copied, with no room for a terminator, so only the precision can
  // stop the read.
  std::wmemcpy(wide.get(), L"abc", 3);
  const auto narrow = std::make_unique<char[]>(4);
  std::memcpy(narrow.get(), "ab\xC3\xA9", 4);

  struct Case {
    std::wstring actual;
    std::wstring expected;
  };
  // For %S the precision counts bytes: 4 takes in both bytes of the last character, while 3 ends
  // after C3, so only \"ab\" is left, padded to a width of 5.
  const Case cases[] = {
      {FormatWide(L"[%.3s]", wide.get()), L"[abc]"},
      {FormatWide(L"[%.*s]", 2, wide.get()), L"[ab]"},
      {FormatWide(L"[%.4S]", narrow.get()), L"[ab\u00e9]"},
      {FormatWide(L"[%.*hs]", 4, narrow.get()), L"[ab\u00e9]"},
      {FormatWide(L"[%5.3S]", narrow.get()), L"[   ab]"} /* the cut character is dropped whole */,
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, WidthOrPrecisionPastIntIsCopiedAsItStands) {
  // The refused conversion takes no argument, so the 5 goes to the %d after it.
  EXPECT_EQ(FormatUnchecked(L"%99999999999d|%d", 5), L"%99999999999d|5");
  EXPECT_EQ(FormatUnchecked(L"%.99999999999s|%d", 5), L"%.99999999999s|5");
  // A negative star width normally means left alignment by its absolute value, but INT_MIN has
  // none that fits an int.
  EXPECT_EQ(FormatWide(L"[%*d]", INT_MIN, 5), L"[%*d]");
}

}  // namespace
