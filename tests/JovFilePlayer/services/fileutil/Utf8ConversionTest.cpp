// The player's XML files take their text through the platform's conversions;
// these are the cases the player relies on.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf.h"

TEST(PlayerUtf8Conversion, RoundTripsNamesOutsideAsciiWithoutAByteOrderMark) {
  for (const std::wstring text : {L"Müller", L"山田 太郎", L"clip 😀.mp4", L"a"}) {
    const std::string utf8 = platform::WideToUtf8(text);
    EXPECT_FALSE(utf8.starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(platform::Utf8ToWide(utf8), text);
  }
  EXPECT_EQ(platform::WideToUtf8(L"Müller"), "M\xC3\xBCller");
}

TEST(PlayerUtf8Conversion, EmptyInputAndTheFirstNulEndTheText) {
  EXPECT_EQ(platform::WideToUtf8(L""), "");
  EXPECT_EQ(platform::Utf8ToWide(""), L"");
  const wchar_t withNul[] = L"ab\0cd";
  EXPECT_EQ(platform::WideToUtf8(withNul), "ab");
  const char narrowWithNul[] = "ab\0cd";
  EXPECT_EQ(platform::Utf8ToWide(narrowWithNul), L"ab");
}
