#include "platform/text/Path.h"
#include "platform/text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Utf, ValidTextRoundTripsThroughEveryEncoding) {
  const std::wstring texts[] = {L"", L"plain ASCII", L"K\u00f6ln \u65e5\u672c\u8a9e",
                                L"clef \U0001D11E and emoji \U0001F600"};
  for (const std::wstring& text : texts) {
    EXPECT_EQ(platform::Utf8ToWide(platform::WideToUtf8(text)), text);
    EXPECT_EQ(platform::Utf16ToWide(platform::WideToUtf16(text)), text);
    EXPECT_EQ(platform::Utf16LeBytesToWide(platform::WideToUtf16LeBytes(text)), text);
  }
}

TEST(Utf, Utf16LeBytesUseSurrogatePairs) {
  EXPECT_EQ(platform::WideToUtf16LeBytes(L"A\u00e9"), (Bytes{0x41, 0x00, 0xE9, 0x00}));
  EXPECT_EQ(platform::WideToUtf16LeBytes(L"\U0001F600"), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(platform::WideToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
}

// Bytes of a name that an old recorder wrote in Latin-1, or that a tool cut
// in the middle of a character, are carried byte by byte and come back the
// same, so the name still reaches its file.
TEST(Utf, InvalidUtf8IsCarriedByteByByteAndComesBackTheSame) {
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring expected;
  };
  const Case cases[] = {
      {"stray continuation", "a\x80z", L"a\xDC80z"},
      {"truncated sequence", "a\xE6\x97", L"a\xDCE6\xDC97"},
      {"overlong slash", "\xC0\xAF", L"\xDCC0\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"},
      {"invalid lead", "\xFF!", L"\xDCFF!"},
      {"Latin-1 name", "bad\xFCname.mp4", L"bad\xDCFCname.mp4"},
      {"Latin-1 before a valid character", "\xE9\xC3\xA9", L"\xDCE9\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring wide = platform::FileNameToWide(c.utf8);
    EXPECT_EQ(wide, c.expected);
    EXPECT_EQ(platform::WideToFileName(wide), c.utf8);
    EXPECT_EQ(platform::WideToFileName(platform::Utf16ToWide(platform::WideToUtf16(wide))), c.utf8);
    // Text for files and formats stays valid UTF-8.
    EXPECT_EQ(platform::Utf8ToWide(platform::WideToUtf8(wide)).find_first_of(L"\xDC80\xDCFF"), std::wstring::npos);
    EXPECT_EQ(platform::WideFromPath(std::filesystem::path(c.utf8)), wide);
    EXPECT_EQ(platform::PathFromWide(wide).native(), c.utf8);
  }
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring expected;
  };
  const Case cases[] = {
      {"stray continuation", "a\x80z", L"a\uFFFDz"},    {"truncated sequence", "a\xE6\x97", L"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},  {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD"}, {"invalid lead", "\xFF!", L"\uFFFD!"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToWide(c.utf8), c.expected) << c.name;

  // Lone surrogates in UTF-16, in either position, and an odd byte count.
  EXPECT_EQ(platform::Utf16LeBytesToWide(Bytes{0x3D, 0xD8, 0x41, 0x00}), L"\uFFFDA");
  EXPECT_EQ(platform::Utf16LeBytesToWide(Bytes{0x00, 0xDE}), L"\uFFFD");
  EXPECT_EQ(platform::Utf16LeBytesToWide(Bytes{0x41, 0x00, 0x42}), L"A\uFFFD");
  EXPECT_EQ(platform::Utf16ToWide(u"\xD83D"), L"\uFFFD");

  // Wide text that is no code point cannot be encoded either.
  const std::wstring bad{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
  EXPECT_EQ(platform::WideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(platform::WideToUtf16(bad), u"\xFFFD\xFFFD");
}

}  // namespace
