// Where fitted stills land and what of a placed picture shows on the frame.
#include <gtest/gtest.h>

#include "JovExEncode/stillcompositor/MaskPaint.h"
#include "JovExEncode/stillcompositor/StillPlacement.h"

namespace {

// For the known fit values, start is a rectangle that differs from every expected one, so a result
// that merely handed it back would fail; only the row with fit 7 expects it back.
struct FitCase {
  const char* name;
  INT fit;
  INT frameWidth, frameHeight, pixelX, pixelY, stillWidth, stillHeight;
  StillRect start, expected;
};

// The fit decides which side of the frame the still fills, the other side follows from the still's
// shape, and the leftover is halved to centre it. A 1000 x 1000 still filling the height of 1920 x
// 1080 is 1080 wide at x = (1920 - 1080) / 2 = 420; filling the width it is 1920 high at y = (1080
// - 1920) / 2 = -420. Negative offsets are therefore valid results, and (51 - 100) / 2 gives -24,
// not -25.
TEST(StillPlacement, FitsTheStillByItsFitValue) {
  const StillRect none{0, 0, 1000, 1000};
  const FitCase cases[] = {
      {"inside, a square on a wide frame: full height, centred",
       1,
       1920,
       1080,
       1,
       1,
       1000,
       1000,
       none,
       {420, 0, 1080, 1080}},
      {"inside, a tall still on a square frame: full height",
       1,
       1000,
       1000,
       1,
       1,
       500,
       1000,
       none,
       {250, 0, 500, 1000}},
      {"inside, a wide still on a tall frame: full width", 1, 480, 640, 1, 1, 1000, 500, none, {0, 200, 480, 240}},
      {"cover, a square on a wide frame: full width", 2, 1920, 1080, 1, 1, 1000, 1000, none, {0, -420, 1920, 1920}},
      {"full width reaches past top and bottom", 3, 1920, 1080, 1, 1, 1000, 1000, none, {0, -420, 1920, 1920}},
      {"full height", 4, 1920, 1080, 1, 1, 1000, 1000, none, {420, 0, 1080, 1080}},
      {"whole frame", 5, 720, 480, 8, 9, 100, 50, none, {0, 0, 720, 480}},
      {"other values keep the starting rectangle", 7, 720, 480, 1, 1, 100, 50, {5, 6, 7, 8}, {5, 6, 7, 8}},
      // 720 x 480 at 8:9 pixels is 640 units wide: a square still at full
      // height is 480 units, 540 pixels.
      {"non-square pixels", 4, 720, 480, 8, 9, 100, 100, none, {90, 0, 540, 480}},
      {"full width on a frame whose halving is odd: truncated toward zero",
       3,
       100,
       51,
       1,
       1,
       100,
       100,
       none,
       {0, -24, 100, 100}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StillRect got =
        FittedStillRect(c.start, c.fit, c.frameWidth, c.frameHeight, c.pixelX, c.pixelY, c.stillWidth, c.stillHeight);
    EXPECT_EQ(c.expected.x, got.x);
    EXPECT_EQ(c.expected.y, got.y);
    EXPECT_EQ(c.expected.width, got.width);
    EXPECT_EQ(c.expected.height, got.height);
  }
}

// Position and size treat negative input differently. For a position only -1 becomes 0, so -10
// survives and the picture may begin left of the frame. For a size both -1 and -5 give way to the
// 30 and 40 passed in, while a width of 0 is kept as given.
TEST(StillPlacement, StartsFromTheJobsRectangleWithItsDefaults) {
  const StillRect defaults = StartingStillRect(-1, -1, -1, -5, 30, 40);
  EXPECT_EQ(0, defaults.x);
  EXPECT_EQ(0, defaults.y);
  EXPECT_EQ(30, defaults.width);
  EXPECT_EQ(40, defaults.height);
  const StillRect given = StartingStillRect(-10, 3, 0, 7, 30, 40);
  EXPECT_EQ(-10, given.x) << "only -1 means the default";
  EXPECT_EQ(0, given.width);
}

// What is cut off at the left or top moves the source offset by the same amount. A picture 30 wide
// at x = -10 loses ten columns, so it shows from source column 10, 20 wide, at frame x = 0. Edges
// are exclusive: a picture ending at x = 0 or starting at y = 1080 shows nothing.
TEST(StillPlacement, CutsAPlacedPictureAtEveryEdgeOfTheFrame) {
  struct CutCase {
    const char* name;
    StillRect placement;
    StillCut expected;
  };
  const CutCase cases[] = {
      {"inside", {10, 20, 30, 40}, {10, 20, 0, 0, 30, 40}},
      {"past the left edge: the picture starts its eleventh column in", {-10, 5, 30, 10}, {0, 5, 10, 0, 20, 10}},
      {"past the top edge", {5, -420, 100, 1920}, {5, 0, 0, 420, 100, 1080}},
      {"past the right and bottom edges", {1900, 1070, 100, 100}, {1900, 1070, 0, 0, 20, 10}},
      {"over every edge", {-5, -6, 2000, 2000}, {0, 0, 5, 6, 1920, 1080}},
      {"wholly left of the frame", {-30, 0, 30, 10}, {}},
      {"wholly below the frame", {0, 1080, 30, 10}, {}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StillCut got = CutToFrame(c.placement, 1920, 1080);
    EXPECT_EQ(c.expected.Empty(), got.Empty());
    // For an empty cut only Empty() counts; its other fields are not compared.
    if (c.expected.Empty()) continue;
    EXPECT_EQ(c.expected.x, got.x);
    EXPECT_EQ(c.expected.y, got.y);
    EXPECT_EQ(c.expected.sourceX, got.sourceX);
    EXPECT_EQ(c.expected.sourceY, got.sourceY);
    EXPECT_EQ(c.expected.width, got.width);
    EXPECT_EQ(c.expected.height, got.height);
  }
}

// The block is a thirtieth of the height with a floor of 16: 1080 / 30 = 36 and 720 / 30 = 24. A
// height of 480 gives exactly 16, and 48 would give 1 without the floor.
TEST(StillPlacement, MosaicBlocksGrowWithTheFrameFromSixteenPixels) {
  EXPECT_EQ(36, MosaicBlock(1080));
  EXPECT_EQ(24, MosaicBlock(720));
  EXPECT_EQ(16, MosaicBlock(480));
  EXPECT_EQ(16, MosaicBlock(48));
}

// The angle brackets are part of the keyword, and both spellings of grey give the same kind.
TEST(StillPlacement, KeywordsAreKnownInAnyLetterCase) {
  EXPECT_EQ(OverlayKind::Black, MaskKindOf(L"<black>"));
  EXPECT_EQ(OverlayKind::White, MaskKindOf(L"<White>"));
  EXPECT_EQ(OverlayKind::Grey, MaskKindOf(L"<grey>"));
  EXPECT_EQ(OverlayKind::Grey, MaskKindOf(L"<GRAY>"));
  EXPECT_EQ(OverlayKind::Mosaic, MaskKindOf(L"<mosaic>"));
  EXPECT_EQ(OverlayKind::Unknown, MaskKindOf(L"<BLUR>"));
  EXPECT_EQ(OverlayKind::Unknown, MaskKindOf(L""));
}

}  // namespace
