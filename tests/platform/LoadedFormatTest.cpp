/*
 * Checks that FormatLoadedWide fills in a format only when its conversions agree in number and
 * type with the arguments, and otherwise returns the format text unchanged.
 */
#include "platform/text/LoadedFormat.h"

#include <gtest/gtest.h>

namespace {

using platform::FormatLoadedWide;

TEST(LoadedFormat, AMatchingFormatIsFormattedAndAnotherStandsAsItIs) {
  struct Case {
    const wchar_t* format;
    const wchar_t* expected;
  };
  // Each format takes two ints: (3, 12).
  const Case cases[] = {
      {L"Creating still image files (%d/%d)", L"Creating still image files (3/12)"},
      {L"%d of %d, 100%%", L"3 of 12, 100%"},
      {L"one %d too few", L"one %d too few"},
      {L"%d %d %d one too many", L"%d %d %d one too many"},
      {L"a text %s for an int %d", L"a text %s for an int %d"},
      {L"%I64d is wider than an int, %d", L"%I64d is wider than an int, %d"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    // 3 and 12 are ints, so %I64d is refused for its width although the count of two agrees.
    EXPECT_EQ(FormatLoadedWide(c.format, 3, 12), c.expected);
  }
}

TEST(LoadedFormat, TextArgumentsAndNoArgumentsAreCheckedToo) {
  EXPECT_EQ(FormatLoadedWide(L"Failed to load %s", L"a.dll"), L"Failed to load a.dll");
  EXPECT_EQ(FormatLoadedWide(L"Failed to load %d", L"a.dll"), L"Failed to load %d");
  // Even without arguments the text is formatted: 50%% comes out as 50%, where an unchanged format
  // would keep both signs.
  EXPECT_EQ(FormatLoadedWide(L"no conversion, 50%%"), L"no conversion, 50%");
  EXPECT_EQ(FormatLoadedWide(L"a lone %s"), L"a lone %s");
}

}  // namespace
