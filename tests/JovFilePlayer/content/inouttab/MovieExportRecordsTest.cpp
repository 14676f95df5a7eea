// The records of one movie export on their own: texts cut at their fixed
// fields on a character boundary, channel names, credentials only for the
// exported channels and wiped afterwards, and the mask rectangles of the
// selected preset.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "JovFilePlayer/content/inouttab/MovieExportRecords.h"

namespace {

// The tests build CMovieExportRecords objects from literal lists, fill them, and read back the raw
// channel array behind Channels(), so the checks see the fixed-size wide fields themselves. Text
// reads a field up to its terminator and never beyond its capacity. AllZero looks at the whole
// field, since a secret cut off by an early terminator would read as empty and still be there.
// Each test makes its own objects, so their order does not matter.
std::wstring Text(const wchar_t* field, std::size_t capacity) { return std::wstring(field, wcsnlen(field, capacity)); }

bool AllZero(const wchar_t* field, std::size_t capacity) {
  return std::all_of(field, field + capacity, [](wchar_t c) { return c == L'\0'; });
}

TEST(MovieExportRecordsTest, TextsAreCutAtTheirFieldOnACharacterBoundary) {
  const std::wstring pair = L"\xD83D\xDE00";  // one character in two UTF-16 halves
  struct Case {
    std::wstring text;
    std::wstring kept;
  };
  // The capacity is 5, which leaves four characters and a terminator. "abc" plus the pair needs
  // five, and a plain cut at four would keep only the first half of the pair, so three remain. In
  // "ab" plus the pair plus "x" the pair ends exactly at four and stays whole.
  const Case cases[] = {
      {L"abc", L"abc"},
      {L"abcd", L"abcd"},       // fills the field but its terminator
      {L"abcdef", L"abcd"},     // cut
      {L"abc" + pair, L"abc"},  // the pair would lose its second half
      {L"ab" + pair + L"x", L"ab" + pair},
      {L"", L""},
  };
  for (const Case& c : cases) {
    wchar_t field[6];
    // The array is one element longer than the capacity passed on, and the filler shows which
    // elements were really written.
    std::fill(std::begin(field), std::end(field), L'#');
    CopyToFixedField(field, 5, c.text);
    EXPECT_EQ(Text(field, 5), c.kept);
    EXPECT_EQ(field[4], L'\0');
    EXPECT_EQ(field[5], L'#') << "written past the field";
  }
}

TEST(MovieExportRecordsTest, ChannelsAreNamedFromTheListOrByNumber) {
  // The second name is empty and the third is absent; both fall back to the number counted from
  // one, so index 1 becomes "CH 2".
  CMovieExportRecords records(3, {L"A", L""});
  ASSERT_EQ(records.ChannelCount(), 3);
  const _JOV_EXPORT_CHANNEL_INFO* channels = records.Channels();
  EXPECT_EQ(Text(channels[0].name, 1024), L"A");
  EXPECT_EQ(Text(channels[1].name, 1024), L"CH 2");
  EXPECT_EQ(Text(channels[2].name, 1024), L"CH 3");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(channels[k].inOutCount, 0);
    EXPECT_EQ(channels[k].inOuts, nullptr);
    EXPECT_EQ(channels[k].maskCount, 0);
  }
  CMovieExportRecords none(0, {L"A"});
  EXPECT_EQ(none.Channels(), nullptr);

  CMovieExportRecords longName(1, {std::wstring(1500, L'n')});
  EXPECT_EQ(Text(longName.Channels()[0].name, 1024), std::wstring(1023, L'n'));
}

TEST(MovieExportRecordsTest, CredentialsGoOnlyToExportedChannelsAndAreWipedAfterwards) {
  // Entry 1 is null and entry 2 has no channel in a record set of two; neither may disturb the
  // copy.
  const CHANNEL_ACCESS_LIST access = {std::make_shared<CHANNEL_ACCESS_INFO>(L"user", L"secret"), nullptr,
                                      std::make_shared<CHANNEL_ACCESS_INFO>(L"beyond", L"other")};
  CMovieExportRecords records(2, {});
  records.FillCredentials(access);
  _JOV_EXPORT_CHANNEL_INFO* channels = records.Channels();
  EXPECT_EQ(Text(channels[0].shareUserName, 200), L"user");
  EXPECT_EQ(Text(channels[0].sharePassword, 200), L"secret");
  EXPECT_TRUE(AllZero(channels[1].sharePassword, 200));

  CMovieExportRecords cut(1, {});
  cut.FillCredentials({std::make_shared<CHANNEL_ACCESS_INFO>(std::wstring(300, L'u'), std::wstring(300, L'p'))});
  EXPECT_EQ(Text(cut.Channels()[0].shareUserName, 200).size(), 199U);
  EXPECT_EQ(Text(cut.Channels()[0].sharePassword, 200).size(), 199U);

  // The pointer taken before the wipe is read again after it, so the fields have to be cleared in
  // place, and the channel name has to survive.
  records.WipeCredentials();
  EXPECT_TRUE(AllZero(channels[0].shareUserName, 200));
  EXPECT_TRUE(AllZero(channels[0].sharePassword, 200));
  EXPECT_EQ(Text(channels[0].name, 1024), L"CH 1");
}

TEST(MovieExportRecordsTest, MaskRectanglesComeFromTheSelectedPreset) {
  auto preset = std::make_shared<MASK_PREST>();
  // The rectangles belong to channel 1 alone, so channels 0 and 2 must stay without masks.
  preset->masks[1] = {RECT{1, 2, 30, 40}, RECT{5, 6, 7, 8}};
  const std::vector<MASK_PRESET_PTR> presets = {std::make_shared<MASK_PREST>(), preset};
  // No selection, a preset without masks, and an index one past the two presets all have to give a
  // zero count and a null pointer.
  for (const INT selected : {-1, 0, 2}) {
    CMovieExportRecords records(3, {});
    records.FillMaskRects(presets, selected);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(records.Channels()[k].maskCount, 0) << selected;
      EXPECT_EQ(records.Channels()[k].masks, nullptr) << selected;
    }
  }
  CMovieExportRecords records(3, {});
  records.FillMaskRects(presets, 1);
  const _JOV_EXPORT_CHANNEL_INFO* channels = records.Channels();
  EXPECT_EQ(channels[0].masks, nullptr);
  ASSERT_EQ(channels[1].maskCount, 2);
  EXPECT_EQ(channels[1].masks[0].right, 30);
  EXPECT_EQ(channels[1].masks[1].bottom, 8);
  EXPECT_NE(channels[1].masks, preset->masks[1].data()) << "the records keep their own copy";
  EXPECT_EQ(channels[2].maskCount, 0);
}

}  // namespace
