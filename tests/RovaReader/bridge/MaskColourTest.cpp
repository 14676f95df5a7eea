/*
 * Checks the conversion of an RGB mask colour to full-range YCbCr, once on the 8-bit scale and
 * once on the 16-bit scale. A table feeds colours and primaries codes to the 8-bit function, and a
 * separate test covers the 16-bit one. Expected values are truncated, not rounded: red under
 * primaries 9 has a luma of 0.2627 * 255 = 66.99 and is expected as 66.
 */
#include <gtest/gtest.h>

#include "RovaReader/bridge/MaskColour.h"

namespace {

struct ColourCase {
  MaskRgb colour;
  // The red rows show the grouping: 1, 2 and 7 share one weight set, 4, 5 and 6 another, and 9 has
  // its own.
  INT primaries;
  MaskYCbCr eight;
};

class MaskColour8 : public ::testing::TestWithParam<ColourCase> {};

TEST_P(MaskColour8, ConvertsByThePrimariesWeights) {
  const ColourCase& c = GetParam();
  const MaskYCbCr result = MaskYCbCr8(c.colour, c.primaries);
  EXPECT_EQ(result.y, c.eight.y);
  EXPECT_EQ(result.cb, c.eight.cb);
  EXPECT_EQ(result.cr, c.eight.cr);
}

INSTANTIATE_TEST_SUITE_P(MaskColour, MaskColour8,
                         ::testing::Values(
                             // Black is the same under every weight set.
                             ColourCase{{0, 0, 0}, 1, {0, 128, 128}}, ColourCase{{0, 0, 0}, 4, {0, 128, 128}},
                             ColourCase{{0, 0, 0}, 9, {0, 128, 128}}, ColourCase{{0, 0, 0}, -1, {0, 128, 128}},
                             // Red: Cr is clamped from 255.5 under every weight set.
                             ColourCase{{255, 0, 0}, 1, {54, 98, 255}}, ColourCase{{255, 0, 0}, 2, {54, 98, 255}},
                             ColourCase{{255, 0, 0}, 4, {76, 84, 255}}, ColourCase{{255, 0, 0}, 5, {76, 84, 255}},
                             ColourCase{{255, 0, 0}, 6, {76, 84, 255}}, ColourCase{{255, 0, 0}, 9, {66, 92, 255}},
                             ColourCase{{255, 0, 0}, 7, {54, 98, 255}},
                             // Blue: Cr goes below the offset, Cb is clamped from 255.5.
                             ColourCase{{0, 0, 255}, 1, {18, 255, 116}}, ColourCase{{0, 0, 255}, 4, {29, 255, 107}},
                             // Green pulls both chroma values below the offset.
                             ColourCase{{0, 255, 0}, 9, {172, 36, 10}}));

TEST(MaskColour, SixteenBitScaleTakesTheColourTimes256) {
  const MaskYCbCr black = MaskYCbCr16({0, 0, 0}, 1);
  EXPECT_EQ(black.y, 0u);
  EXPECT_EQ(black.cb, 32768u);
  EXPECT_EQ(black.cr, 32768u);
  const MaskYCbCr red = MaskYCbCr16({255, 0, 0}, 1);
  // 255 * 256 = 65280, and 0.2126 * 65280 = 13878.5 is cut to 13878. Scaling the 8-bit result
  // instead would give 54 * 256 = 13824.
  EXPECT_EQ(red.y, 13878u);
  EXPECT_EQ(red.cb, 25288u);
  EXPECT_EQ(red.cr, 65408u);
  const MaskYCbCr blue = MaskYCbCr16({0, 0, 255}, 4);
  EXPECT_EQ(blue.cb, 65408u);
}

}  // namespace
