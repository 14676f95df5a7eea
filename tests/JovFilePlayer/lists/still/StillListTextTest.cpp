// The still list's texts without a window: cells per column, icon labels
// per stillTextType, time codes through the display settings, tooltips and
// the cutting of text into the record's fields.

#include <gtest/gtest.h>

#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/lists/still/StillListText.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/text/FixedTextField.h"
#include "support/FakeProduct.h"

namespace {

// A fixture with one marker, one date and one set of display settings; a test changes the field it
// is about and asks for the cell again.
class StillListTextTest : public ::testing::Test {
 protected:
  // The expected texts are English, so the language is fixed before a test body runs and reset
  // afterwards, which keeps the tests independent of what ran before them.
  StillListTextTest() { SetPlayerLanguage(false); }
  ~StillListTextTest() override { ResetPlayerLanguage(); }

  std::wstring Text(INT column) { return StillMarkerText(column, marker_, time_, display_, base_); }

  _JOV_UI_STATE_MARKER_INFO marker_;
  // All zero stands for no date: the date cell then shows dashes instead of digits.
  SYSTEMTIME time_{};
  TimeCodeDisplay display_;
  StillListTimeBase base_;
};

// Both comment fields are filled with different words to show which one a type picks. A custom
// marker uses its markerName as type text and falls back to Custom when that is empty; an unlisted
// type such as 7 gives Unknown and no comment, although both texts are set.
TEST_F(StillListTextTest, CellsFollowTheMarkerTypeAndFields) {
  CopyToFixedField(marker_.filePath, L"/stills/山田/clip_0_00001800.jpg");
  CopyToFixedField(marker_.markComment, L"clip comment");
  CopyToFixedField(marker_.comment, L"user comment");
  const struct {
    const char* name;
    INT type;
    const wchar_t* markerName;
    const wchar_t* typeText;
    const wchar_t* commentText;
  } cases[] = {
      {"clip markers show the clip's comment", JOV_MARKER_TYPE_CLIP, L"", L"Clip", L"clip comment"},
      {"user markers their own", JOV_MARKER_TYPE_USER, L"", L"User", L"user comment"},
      {"custom markers their analysis's name", JOV_MARKER_TYPE_CUSTOM, L"Face", L"Face", L"clip comment"},
      {"an unnamed custom marker", JOV_MARKER_TYPE_CUSTOM, L"", L"Custom", L"clip comment"},
      {"any other type", 7, L"", L"Unknown", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    marker_.markerType = c.type;
    marker_.markerName = c.markerName;
    EXPECT_EQ(Text(kStillColumnType), c.typeText);
    EXPECT_EQ(Text(kStillColumnComment), c.commentText);
  }
  EXPECT_EQ(Text(kStillColumnFileName), L"clip_0_00001800.jpg");
  EXPECT_EQ(Text(kStillColumnThumbnail), L"");
  // Tracks count from 0 and the cell from 1, so track 2 reads 3; -1 is the mixed channel.
  marker_.trackNo = 2;
  EXPECT_EQ(Text(kStillColumnChannel), L"3");
  marker_.trackNo = -1;
  EXPECT_EQ(Text(kStillColumnChannel), L"Mixed");
  marker_.filePath[0] = L'\0';
  EXPECT_EQ(Text(kStillColumnFileName), L"no image");
  EXPECT_EQ(Text(kStillColumnModifiedDate), L"----/--/-- --:--:--");
  // SYSTEMTIME holds the day of the week between month and day, so the 0 is the weekday and the 7
  // the day.
  time_ = SYSTEMTIME{2026, 3, 0, 7, 9, 5, 4, 0};
  EXPECT_EQ(Text(kStillColumnModifiedDate), L"2026/03/07 09:05:04");
}

// At 30000/1001 drop-frame counting skips the labels 00 and 01 in every minute except each tenth:
// frame 1800 reads 00:01:00;02, and 17982, which is 10 * 1800 - 9 * 2, reads exactly ten minutes.
// At 25/1 the drop-frame switch changes nothing, and 1800 / 25 gives 72 seconds. An origin of 25 *
// 3600 frames is one hour, added in mode 1 and left out in mode 0.
TEST_F(StillListTextTest, TimeCodesFollowTheRateAndTheDisplaySettings) {
  const struct {
    const char* name;
    INT numerator, denominator;
    INT mode, dropFrame, counterFrame;
    INT origin, frame;
    const wchar_t* text;
  } cases[] = {
      {"drop-frame one minute", 30000, 1001, 0, 1, 1, 0, 1800, L"00:01:00;02"},
      {"drop-frame ten minutes", 30000, 1001, 0, 1, 1, 0, 17982, L"00:10:00;00"},
      {"PAL", 25, 1, 0, 1, 1, 0, 1800, L"00:01:12:00"},
      {"without the frame field", 25, 1, 0, 0, 0, 0, 1800, L"00:01:12"},
      {"the origin in absolute time", 25, 1, 1, 0, 1, 25 * 3600, 25, L"01:00:01:00"},
      {"the origin not in relative time", 25, 1, 0, 0, 1, 25 * 3600, 25, L"00:00:01:00"},
      {"a marker without position", 25, 1, 0, 0, 1, 0, -1, L"no timecode"},
      {"a rate without numerator", 0, 1, 0, 0, 1, 0, 10, L"no timecode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base_ = {c.numerator, c.denominator, c.origin};
    display_ = {c.mode, c.dropFrame, 0, c.counterFrame};
    marker_.markerFrame = c.frame;
    EXPECT_EQ(Text(kStillColumnTimeCode), c.text);
  }
}

// Numbers outside 0 to 5 give -1, no column, instead of falling back to one of the six.
TEST_F(StillListTextTest, LabelsShowTheColumnOfTheTextType) {
  const std::pair<INT, INT> cases[] = {{0, kStillColumnFileName},
                                       {1, kStillColumnChannel},
                                       {2, kStillColumnType},
                                       {3, kStillColumnTimeCode},
                                       {4, kStillColumnComment},
                                       {5, kStillColumnModifiedDate},
                                       {6, -1},
                                       {9, -1},
                                       {-1, -1}};
  for (const auto& [type, column] : cases) EXPECT_EQ(StillLabelColumn(type), column) << type;
}

// Frame 30 at 25 per second is 1.2 seconds, shown as 00:00:01 because the display settings leave
// the frame field out. With both flags on, the comment line stays even though it is empty.
TEST_F(StillListTextTest, TooltipsListTheLinesOfTheFeatures) {
  CopyToFixedField(marker_.filePath, L"/s/a.jpg");
  marker_.markerType = JOV_MARKER_TYPE_USER;
  marker_.trackNo = 0;
  marker_.markerFrame = 30;
  base_ = {25, 1, 0};
  EXPECT_EQ(StillTooltipText(marker_, time_, display_, base_, false, false),
            L"File name : a.jpg\nTimecode : 00:00:01\nModified date : ----/--/-- --:--:--\n");
  EXPECT_EQ(StillTooltipText(marker_, time_, display_, base_, true, true),
            L"File name : a.jpg\nChannel : 1\nType : User\nTimecode : 00:00:01\nComment : \n"
            L"Modified date : ----/--/-- --:--:--\n");
}

TEST_F(StillListTextTest, ColumnsFollowTheProductFeatures) {
  const auto ids = [](const std::vector<LIST_COLUMN_INFO>& table) {
    std::vector<INT> result;
    for (const LIST_COLUMN_INFO& column : table) result.push_back(column.id);
    return result;
  };
  EXPECT_EQ(ids(DefaultStillListColumns(nullptr)), (std::vector<INT>{0, 1, 4, 6}));
  auto product = FakeProduct::Create(L"/tmp");
  product->playerFeatures = {kFeatureMarkerComments};
  EXPECT_EQ(ids(DefaultStillListColumns(product.Get())), (std::vector<INT>{0, 1, 4, 5, 6}));
  product->playerFeatures = {kFeatureMarkerTypes, kFeatureChannels};
  const std::vector<LIST_COLUMN_INFO> all = DefaultStillListColumns(product.Get());
  EXPECT_EQ(ids(all), (std::vector<INT>{0, 1, 2, 3, 4, 5, 6}));
  // With all seven columns present a position equals the column id, so these indexes can be read
  // as ids.
  EXPECT_EQ(all[1].visible, 0);
  EXPECT_EQ(all[4].format, kStillColumnRight);
  EXPECT_EQ(all[6].visible, 0);
}

TEST(FixedTextFieldTest, LongTextIsCutAtAWholeCharacter) {
  // Eight places hold seven characters and the terminator, so the ten-letter text ends at g.
  wchar_t field[8];
  CopyToFixedField(field, L"abc");
  EXPECT_STREQ(field, L"abc");
  CopyToFixedField(field, L"abcdefghij");
  EXPECT_STREQ(field, L"abcdefg");
  // A character written as two halves, as text from a UTF-16 source may hold.
  const std::wstring halves = std::wstring(L"abcdef") + wchar_t(0xD83D) + wchar_t(0xDE00);
  // Six letters and two halves make eight units, one too many. Cutting at seven would leave the
  // first half alone, so the whole character goes and six letters remain.
  CopyToFixedField(field, halves);
  EXPECT_STREQ(field, L"abcdef");
}

}  // namespace
