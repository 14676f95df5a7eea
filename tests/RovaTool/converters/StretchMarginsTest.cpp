/*
 * Checks how ComputeStretchMargins fits one picture into another: how much it cuts from the source
 * and how much it leaves free around the picture in the destination. One table pairs shapes, field
 * swap and mode with the exact margins expected, another lists shapes that must give no result,
 * and a last test uses ratio terms too large for 64-bit products.
 */
#include "RovaTool/converters/StretchMargins.h"

#include <gtest/gtest.h>

#include "RovaVideoInfo.h"

// Beside Margins in the global namespace, where GoogleTest's printer finds it.
void PrintTo(const Margins& m, std::ostream* os) {
  *os << "{" << m.left << ", " << m.top << ", " << m.right << ", " << m.bottom << "}";
}

namespace {

constexpr UINT64 k4x3 = RovaMakePair(4, 3);
constexpr UINT64 k16x9 = RovaMakePair(16, 9);
constexpr UINT64 k5x4 = RovaMakePair(5, 4);

// Source margins are lines or columns cut away, destination margins are bars left beside the
// picture. An empty {} in the table expects none on that side.
struct MarginCase {
  const char* name;
  PictureShape source;
  PictureShape destination;
  bool fieldSwap;
  INT mode;
  Margins sourceMargins;
  Margins destinationMargins;
};

// Fitting 640x480 at 4:3 into 1280x720 shows 720 * 4 / 3 = 960 columns and leaves 320, a bar of
// 160 on each side. Cropping instead keeps 640 * 9 / 16 = 360 source lines and cuts 60 above and
// below. Of the 6 lines between 486 and 480, 2 go on top, so even lines stay even; with the fields
// swapped 3 go on top, which turns even lines into odd ones.
const MarginCase kCases[] = {
    {"486 to 480 with the fields swapped", {720, 486, k4x3}, {720, 480, k4x3}, true, 0, {0, 3, 0, 3}, {}},
    {"486 to 480", {720, 486, k4x3}, {720, 480, k4x3}, false, 0, {0, 2, 0, 4}, {}},
    {"480 into 486", {720, 480, k4x3}, {720, 486, k4x3}, false, 0, {}, {0, 2, 0, 4}},
    {"1088 to 1080", {1920, 1088, k16x9}, {1920, 1080, k16x9}, false, 0, {0, 2, 0, 6}, {}},
    {"1088 to 1080 absorbs the swap", {1920, 1088, k16x9}, {1920, 1080, k16x9}, true, 0, {0, 2, 0, 6}, {}},
    {"swap moves the source a line down", {720, 480, k4x3}, {720, 480, k4x3}, true, 0, {0, 1, 0, 0}, {}},
    {"4:3 pillarboxed in 16:9", {640, 480, k4x3}, {1280, 720, k16x9}, false, 0, {}, {160, 0, 160, 0}},
    {"4:3 cropped into 16:9", {640, 480, k4x3}, {1280, 720, k16x9}, false, 1, {0, 60, 0, 60}, {}},
    {"4:3 stretched over 16:9", {640, 480, k4x3}, {1280, 720, k16x9}, false, 2, {}, {}},
    {"other modes fit as letterbox", {640, 480, k4x3}, {1280, 720, k16x9}, false, 7, {}, {160, 0, 160, 0}},
    {"16:9 letterboxed in 4:3", {1280, 720, k16x9}, {640, 480, k4x3}, false, 0, {}, {0, 60, 0, 60}},
    {"16:9 cropped into 4:3", {1280, 720, k16x9}, {640, 480, k4x3}, false, 1, {160, 0, 160, 0}, {}},
    {"NTSC 4:3 pixels pillarboxed in HD", {720, 480, k4x3}, {1920, 1080, k16x9}, false, 0, {}, {240, 0, 240, 0}},
    // 1350 columns leave 570: the left bar is an even number near half.
    {"left bar even", {1280, 1024, k5x4}, {1920, 1080, k16x9}, false, 0, {}, {284, 0, 286, 0}},
    // 901.25 columns shown become 900.
    {"visible width even", {1280, 1024, k5x4}, {1000, 721, RovaMakePair(1000, 721)}, false, 0, {}, {50, 0, 50, 0}},
    {"stretch ignores a destination ratio of 0", {640, 480, k4x3}, {1280, 720, RovaMakePair(0, 0)}, false, 2, {}, {}},
};

TEST(StretchMargins, FitsTheSourceByModeFieldsAndBroadcastSizes) {
  for (const MarginCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto margins = ComputeStretchMargins(c.source, c.destination, c.fieldSwap, c.mode);
    // A refused shape yields an empty result, which must not be dereferenced below, so the whole
    // table stops at the first one.
    ASSERT_TRUE(margins);
    EXPECT_EQ(margins->source, c.sourceMargins);
    EXPECT_EQ(margins->destination, c.destinationMargins);
  }
}

// A term of 0 would divide by zero; a size below 1 has no shape.
TEST(StretchMargins, RefusesShapesThatAreNotDefined) {
  // Each case pairs this valid shape with one that is wrong in a single respect, so the refusal
  // can be put down to that. The source ratio is needed even in mode 2, while the table above
  // shows that mode accepting a destination ratio of 0. Bad destination ratios are therefore tried
  // in modes 0 and 1.
  const PictureShape good{640, 480, k4x3};
  const struct {
    const char* name;
    PictureShape source;
    PictureShape destination;
    INT mode;
  } cases[] = {
      {"source numerator 0", {640, 480, RovaMakePair(0, 3)}, good, 0},
      {"source denominator 0", {640, 480, RovaMakePair(4, 0)}, good, 1},
      {"source ratio 0 when stretching", {640, 480, 0}, good, 2},
      {"destination numerator 0", good, {640, 480, RovaMakePair(0, 9)}, 0},
      {"destination denominator 0", good, {640, 480, RovaMakePair(16, 0)}, 1},
      {"source width 0", {0, 480, k4x3}, good, 0},
      {"source height negative", {640, -480, k4x3}, good, 0},
      {"destination width negative", good, {-640, 480, k4x3}, 1},
      {"destination height 0", good, {640, 0, k4x3}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ComputeStretchMargins(c.source, c.destination, false, c.mode));
  }
}

// Products of four 32-bit terms overflow 64 bits; the fit must still hold.
TEST(StretchMargins, HugeRatioTermsDoNotOverflow) {
  // Two primes near 2^31: the pixel ratio keeps both terms.
  constexpr UINT64 kNearlySquare = RovaMakePair(2147483647, 2147483629);
  // Width, height and both ratio terms multiply to about 2^12 * 2^12 * 2^31 * 2^31 = 2^86. The two
  // shapes are identical, so the exact answer is known without calculating: no margin on either
  // side.
  const auto margins = ComputeStretchMargins({4096, 4096, kNearlySquare}, {4096, 4096, kNearlySquare}, false, 0);
  ASSERT_TRUE(margins);
  EXPECT_EQ(margins->source, Margins{});
  EXPECT_EQ(margins->destination, Margins{});
}

}  // namespace
