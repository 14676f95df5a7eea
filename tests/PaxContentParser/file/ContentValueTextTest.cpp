/*
 * Checks the text forms of content values by running tables of strings through the parsers and
 * fixed values through the formatters. Most parsers answer bad text with an empty optional; the
 * time parser returns a flag and fills a SYSTEMTIME, so both of its results are compared. The
 * cases share no state and can run in any order.
 */
#include "PaxContentParser/file/ContentValueText.h"

#include <gtest/gtest.h>

namespace {

// Either sign may precede a magnitude of up to 32 bits, and the result wraps into a LONG:
// 2147483648 becomes INT32_MIN and -4294967295 becomes 1. 4294967296 needs a 33rd bit and is
// refused.
TEST(ContentValueText, NumbersReadAsThirtyTwoBitsInEitherSign) {
  const std::pair<const wchar_t*, std::optional<LONG>> cases[] = {
      {L"0", 0},
      {L"42", 42},
      {L"+42", 42},
      {L"-1", -1},
      {L"4294967295", -1},
      {L"2147483648", INT32_MIN},
      {L"-4294967295", 1},
      {L"4294967296", std::nullopt},
      {L"", std::nullopt},
      {L" 5", std::nullopt},
      {L"5 ", std::nullopt},
      {L"-", std::nullopt},
      {L"1e3", std::nullopt},
      {L"0x10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseContentNumber(text), expected) << text;
  EXPECT_EQ(FormatContentUint(-1), L"4294967295");
  EXPECT_EQ(FormatContentInt(-1), L"-1");
}

TEST(ContentValueText, TimesReadByLengthAndFieldPositions) {
  struct Case {
    const wchar_t* text;
    bool ok;
    SYSTEMTIME time;
  };
  const Case cases[] = {
      {L"2024/01/02-10:20:30.500", true, {2024, 1, 0, 2, 10, 20, 30, 500}},
      {L"2024-01-02T10:20:30.500", true, {2024, 1, 0, 2, 10, 20, 30, 500}},
      {L"2024/01/02-10:20:30", true, {2024, 1, 0, 2, 10, 20, 30, 0}},
      {L"2024/01/02", true, {2024, 1, 0, 2, 0, 0, 0, 0}},
      {L"2024/1/2", false, {}},
      {L"", false, {}},
      // The fields before the first bad one stay: protected times keep them.
      {L"2024/01/xx-10:20:30", false, {2024, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SYSTEMTIME time;
    EXPECT_EQ(ParseContentTime(c.text, time), c.ok) << c.text;
    // Compared on refused rows too, so what a failed parse leaves behind is part of the contract.
    EXPECT_EQ(time, c.time) << c.text;
  }
  // The 5 in third place is the day of the week, which neither format prints.
  const SYSTEMTIME time{2024, 3, 5, 4, 5, 6, 7, 8};
  EXPECT_EQ(FormatContentTime(time), L"2024/03/04-05:06:07.008");
  EXPECT_EQ(FormatContentDate(time), L"2024/03/04");
}

TEST(ContentValueText, RealsAndPairs) {
  EXPECT_EQ(FormatContentReal2(29.97002997), L"29.97");
  EXPECT_EQ(FormatContentReal2(30), L"30.00");
  EXPECT_EQ(ParseContentReal(L"29.97"), 29.97);
  EXPECT_EQ(ParseContentReal(L"30"), 30.0);
  EXPECT_EQ(ParseContentReal(L"29,97"), std::nullopt);
  EXPECT_EQ(ParseContentReal(L""), std::nullopt);

  EXPECT_EQ(ParseContentPair(L"16:9"), (SIZE{16, 9}));
  // A number without a colon fills both halves.
  EXPECT_EQ(ParseContentPair(L"4"), (SIZE{4, 4}));
  EXPECT_EQ(ParseContentPair(L"-1:+2"), (SIZE{-1, 2}));
  EXPECT_EQ(ParseContentPair(L"16:x"), std::nullopt);
  EXPECT_EQ(ParseContentPair(L":9"), std::nullopt);
  EXPECT_EQ(FormatContentPair(SIZE{16, -9}), L"16:-9");
}

}  // namespace
