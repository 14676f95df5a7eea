// The header's and the hover pop-up's arithmetic as tables: zoom divisors,
// label rows, the near-end frames, the pop-up's sizes and its time code.

#include "JovFilePlayer/timeline/header/TimeLineHeaderLayout.h"

#include <gtest/gtest.h>

#include "JovFilePlayer/timeline/header/HoverTimeCodeText.h"

namespace {

TEST(TimeLineHeaderLayoutTest, ZoomDivisorsEndWithTheFirstViewShorterThanEightSeconds) {
  const struct {
    INT total, numerator, denominator;
    std::vector<INT> divisors;
  } cases[] = {
      // 100 s at 29.97: 30 fps rounded up, 2997 / 16 = 187 < 240 ends the list.
      {2997, 30000, 1001, {1, 2, 4, 8, 16}},
      // Shorter than 16 s at 30 fps.
      {400, 30, 1, {1, 2}},
      {239, 30, 1, {1, 2}},
      // An hour at 30 fps: 108000 / 512 = 210 < 240.
      {108000, 30, 1, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512}},
      // No frames: no zoom at all.
      {0, 30, 1, {}},
      // No usable rate: only the whole length.
      {2997, 0, 1, {1}},
      {2997, 30, 0, {1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeZoomDivisors(c.total, c.numerator, c.denominator), c.divisors)
        << c.total << " frames at " << c.numerator << "/" << c.denominator;
}

TEST(TimeLineHeaderLayoutTest, AZoomStepMovesOnePositionAndStaysInTheRange) {
  EXPECT_EQ(ZoomStepPosition(2, 120, 5), 3);
  EXPECT_EQ(ZoomStepPosition(2, -120, 5), 1);
  EXPECT_EQ(ZoomStepPosition(4, 1, 5), 4);
  EXPECT_EQ(ZoomStepPosition(0, -1, 5), 0);
  EXPECT_EQ(ZoomStepPosition(0, 1, 0), 0);
}

TEST(TimeLineHeaderLayoutTest, RowsFollowTheSeekBarsTrackRowsAtEveryHeightType) {
  const struct {
    INT type, waveform;
    INT rowHeight;
  } cases[] = {
      {0, 0, 13},                                                   // 23 x 6 / 10
      {1, 0, 23},  {2, 0, 34}, {3, 0, 46}, {4, 0, 69}, {7, 0, 23},  // an unknown type is the normal height
      {1, 18, 59},                                                  // two waveform rows under each track row
  };
  for (const auto& c : cases) {
    const HeaderRows rows = MakeHeaderRows(27, 23, c.type, c.waveform, 120, 1.0f, 3);
    EXPECT_EQ(rows.rowHeight, c.rowHeight) << "type " << c.type;
    EXPECT_EQ(rows.firstTop, 27);
    EXPECT_EQ(rows.labelWidth, 60);
  }
  EXPECT_EQ(MakeHeaderRows(40, 34, 1, 0, 120, 1.5f, 1).labelWidth, 90);
}

TEST(TimeLineHeaderLayoutTest, TheRowUnderAPointIsInsideTheLabels) {
  const HeaderRows rows = MakeHeaderRows(27, 23, 1, 0, 120, 1.0f, 3);
  const struct {
    QPoint point;
    std::optional<INT> row;
  } cases[] = {
      {{0, 27}, 0},   {{59, 49}, 0}, {{10, 50}, 1}, {{10, 95}, 2}, {{10, 96}, {}},  // below the last row
      {{10, 26}, {}},                                                               // in the header band
      {{60, 30}, {}},                                                               // right of the labels
      {{-1, 30}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rows.RowAt(c.point), c.row) << c.point.x() << "," << c.point.y();
  EXPECT_EQ(rows.RowRect(2), QRect(0, 73, 60, 23));
  EXPECT_EQ(MakeHeaderRows(27, 23, 1, 0, 120, 1.0f, 0).RowAt({10, 30}), std::nullopt);
}

TEST(TimeLineHeaderLayoutTest, TheNearEndStepKeepsWholeFramesOfItsSeconds) {
  EXPECT_EQ(NearEndFrames(10, 30, 1), 300);
  EXPECT_EQ(NearEndFrames(10, 30000, 1001), 299);
  EXPECT_EQ(NearEndFrames(0, 30, 1), 0);
  EXPECT_EQ(NearEndFrames(10, 30, 0), 0);
}

TEST(TimeLineHeaderLayoutTest, TheHoverPictureSizeFollowsTheSettingAndTheDpiScale) {
  const struct {
    INT type;
    float scale;
    QSize size;
  } cases[] = {
      {1, 1.0f, {96, 54}},   {2, 1.0f, {192, 108}}, {0, 1.0f, {192, 108}},
      {3, 1.0f, {320, 180}}, {3, 1.5f, {480, 270}}, {1, 1.25f, {120, 67}},
  };
  for (const auto& c : cases) EXPECT_EQ(HoverThumbnailSize(c.type, c.scale), c.size) << c.type << " " << c.scale;
}

TEST(TimeLineHeaderLayoutTest, ThePopUpStandsCentredAboveThePoint) {
  // Odd frame sizes are rounded down to even.
  EXPECT_EQ(HoverWindowRect({500, 400}, {192, 108}, {3, 5}, 14, 1.0f, 1.0f), QRect(399, 258, 202, 138));
  EXPECT_EQ(HoverWindowRect({500, 400}, {480, 270}, {0, 0}, 20, 1.5f, 1.5f), QRect(254, 86, 492, 308));
}

TEST(TimeLineHeaderLayoutTest, TheHoverTimeCodeFollowsTheDisplaySettings) {
  const TIME_CODE ntsc{1, 30, 1, 2, 3, 4};
  const TIME_CODE late{0, 30, 26, 0, 0, 0};
  const TIME_CODE early{0, 30, 3, 0, 0, 0};
  const TIME_CODE fast{0, 120, 0, 0, 1, 119};
  const struct {
    TIME_CODE code;
    TimeCodeDisplay display;
    INT denominator;
    const wchar_t* text;
  } cases[] = {
      {ntsc, {0, 1, 0, 1}, 1001, L"01:02:03;04"},
      {ntsc, {0, 1, 0, 1}, 1, L"01:02:03:04"},  // drop-frame only at a denominator of 1001
      {ntsc, {0, 0, 0, 1}, 1001, L"01:02:03:04"},
      {ntsc, {0, 1, 0, 0}, 1001, L"01:02:03"},
      {late, {0, 0, 1, 0}, 1, L"02:00:00"},     // hours wrapped at 24
      {early, {2, 0, 0, 0}, 1, L"27:00:00"},    // the 30-hour clock
      {fast, {0, 0, 0, 1}, 1, L"00:00:01:59"},  // pairs of frames above 60 fps
  };
  for (const auto& c : cases) EXPECT_EQ(HoverTimeCodeText(c.code, c.display, c.denominator), c.text);
}

}  // namespace
