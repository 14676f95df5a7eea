/*
 * Checks the splash window's geometry as pure arithmetic: ComputeSplashLayout takes the sizes,
 * scale and line height and returns rectangles, so no window is needed. The cases cover text below
 * the picture and over it, the choice of the larger picture, and a missing legal row.
 */
#include <gtest/gtest.h>

#include "common/ui/SplashLayout.h"

TEST(SplashLayout, ScalesPickTheirPictureAndPlaceTheRowsBelowIt) {
  struct Case {
    float scale;
    int line;
    bool use200;
    QSize area;
    QRect version;
    QRect legal;
    QSize client;
  };
  // A 400 x 250 picture with an 800 x 500 one for 200 % screens.
  const Case cases[] = {
      {1.0f, 16, false, {400, 250}, {12, 262, 376, 16}, {12, 286, 376, 16}, {400, 322}},
      {1.5f, 24, true, {600, 375}, {18, 393, 564, 24}, {18, 429, 564, 24}, {600, 483}},
      {2.0f, 32, true, {800, 500}, {24, 524, 752, 32}, {24, 572, 752, 32}, {800, 644}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    SplashLayoutInput input;
    input.picture = {400, 250};
    input.picture200 = {800, 500};
    input.scaleX = input.scaleY = c.scale;
    input.lineHeight = c.line;
    // Traced at scale 1.5: the picture is 600 x 375, the margin 12 * 1.5 = 18, so the version row
    // starts at 375 + 18 = 393. The legal row follows one and a half lines lower, at 393 + 36 =
    // 429.
    const SplashLayout layout = ComputeSplashLayout(input);
    EXPECT_EQ(layout.use200, c.use200);
    EXPECT_EQ(layout.pictureArea, c.area);
    EXPECT_EQ(layout.versionRow, c.version);
    EXPECT_EQ(layout.legalRow, c.legal);
    EXPECT_EQ(layout.client, c.client);
  }
}

TEST(SplashLayout, WithoutA200PictureTheNormalOneIsScaled) {
  SplashLayoutInput input;
  input.picture = {400, 250};
  input.scaleX = input.scaleY = 1.5f;
  input.lineHeight = 24;
  const SplashLayout layout = ComputeSplashLayout(input);
  EXPECT_FALSE(layout.use200);
  EXPECT_EQ(layout.pictureArea, QSize(600, 375));
}

TEST(SplashLayout, AnEmptyLegalRowMakesItOneAndAHalfLinesShorter) {
  SplashLayoutInput input;
  input.picture = {400, 250};
  input.lineHeight = 16;
  const int full = ComputeSplashLayout(input).client.height();
  // One and a half lines of 16 are the 24 pixels expected below; the version row keeps its place.
  input.hasLegal = false;
  const SplashLayout layout = ComputeSplashLayout(input);
  EXPECT_EQ(full - layout.client.height(), 24);
  EXPECT_TRUE(layout.legalRow.isNull());
  EXPECT_EQ(layout.versionRow, QRect(12, 262, 376, 16));
}

TEST(SplashLayout, OverThePictureTheRowsClimbFromItsBottomAndTheButtonSitsInTheCorner) {
  SplashLayoutInput input;
  input.picture = {400, 250};
  input.lineHeight = 16;
  input.textLayout = 0;
  input.button = {75, 23};
  SplashLayout layout = ComputeSplashLayout(input);
  // The legal row ends 12 above the picture's bottom: 250 - 12 - 16 = 222. The version row is 24
  // higher, at 198. The button keeps the same margin: 400 - 12 - 75 = 313 and 250 - 12 - 23 = 215.
  EXPECT_EQ(layout.legalRow, QRect(12, 222, 376, 16));
  EXPECT_EQ(layout.versionRow, QRect(12, 198, 376, 16));
  EXPECT_EQ(layout.buttonTopLeft, QPoint(313, 215));
  EXPECT_EQ(layout.client, QSize(400, 250));

  input.textLayout = 1;
  layout = ComputeSplashLayout(input);
  // With the text below, 310 is the first row's 262 plus two steps of 24.
  EXPECT_EQ(layout.buttonTopLeft, QPoint(313, 310 - 23)) << "right edge m from the right, bottom at the last row's y";
}
