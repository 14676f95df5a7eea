/*
 * Runs tables of inputs through the free functions that turn playback settings and sizes into
 * converter modes, aspect pairs, rotations and rectangles. The functions are called with plain
 * values, so no window or device is needed.
 */
#include <gtest/gtest.h>

#include "RovaTool/renderers/RendererGeometry.h"

namespace {

// Codes outside 0 to 3 give the same field mode as code 3, which is 0.
TEST(RendererGeometry, PauseFieldCodesGiveTheConverterFieldModes) {
  const struct {
    INT code;
    INT fieldMode;
  } cases[] = {{0, 2}, {1, 3}, {2, 1}, {3, 0}, {-1, 0}, {77, 0}};
  for (const auto& c : cases) EXPECT_EQ(ConverterFieldMode(c.code), c.fieldMode) << c.code;
}

TEST(RendererGeometry, AspectModesAndRotations) {
  const struct {
    INT mode;
    // The width term sits in the low 32 bits and the height term in the high ones: (9 << 32) | 21
    // reads as x 21, y 9.
    UINT64 ratio;
    INT64 x, y;
  } aspects[] = {{1, 0, 4, 3},
                 {2, 0, 16, 9},
                 {0, (UINT64{9} << 32) | 21, 21, 9},
                 {5, (UINT64{3} << 32) | 4, 4, 3},
                 // A display ratio without terms takes the picture's size.
                 {0, 0, 720, 576},
                 {0, UINT64{9} << 32, 720, 576}};
  for (const auto& c : aspects) {
    const AspectPair pair = AspectPairOf(c.mode, c.ratio, 720, 576);
    EXPECT_EQ(pair.x, c.x) << c.mode;
    EXPECT_EQ(pair.y, c.y) << c.mode;
  }
  // Angles that are not one of the listed quarter turns, negative ones included, count as
  // unrotated.
  for (const auto& [degrees, rotation] : {std::pair{0, 0}, {90, 90}, {180, 180}, {270, 270}, {45, 0}, {-90, 0}})
    EXPECT_EQ(RotationOf(degrees), rotation);
}

// The bars are worked out in window pixels and then scaled to the target. 16:9 on 800x600 is 450
// high, leaving bars of 75, and 75 * 1080 / 600 gives 135. Turned, it is 337.5 wide, leaving bars
// of 231.25, and 231.25 * 1920 / 800 gives 555.
TEST(RendererGeometry, DestinationRectangles) {
  const struct {
    const char* name;
    DestinationInputs inputs;
    RECT expected;
  } cases[] = {
      // 16:9 on a 4:3 window: equal bars above and below.
      {"16:9 on 4:3", {1920, 1080, {16, 9}, 0, 800, 600, 0}, {0, 135, 1920, 945}},
      // Turned, the same mode is a 9:16 picture: bars left and right.
      {"16:9 turned on 4:3", {1920, 1080, {16, 9}, 90, 800, 600, 0}, {555, 0, 1365, 1080}},
      {"16:9 turned 270 on 4:3", {1920, 1080, {16, 9}, 270, 800, 600, 0}, {555, 0, 1365, 1080}},
      {"same shape", {1920, 1080, {16, 9}, 0, 640, 360, 0}, {0, 0, 1920, 1080}},
      // 2 window pixels are 6 target pixels on every side.
      {"inset", {1920, 1080, {16, 9}, 0, 640, 360, 2}, {6, 6, 1914, 1074}},
      {"4:3 on a wide window", {720, 576, {4, 3}, 0, 1600, 900, 0}, {90, 0, 630, 576}},
  };
  for (const auto& c : cases) EXPECT_EQ(DestinationRect(c.inputs), c.expected) << c.name;
}

// An odd width splits at 1919 / 2 = 959, so the right half is one column wider than the left. Mode
// 9 takes the whole picture, like mode 0.
TEST(RendererGeometry, SourceRectanglesOf3DModes) {
  const struct {
    INT mode;
    RECT expected;
  } cases[] = {{0, {0, 0, 1919, 1080}}, {1, {0, 0, 959, 1080}},    {2, {959, 0, 1919, 1080}},
               {3, {0, 0, 1919, 540}},  {4, {0, 540, 1919, 1080}}, {9, {0, 0, 1919, 1080}}};
  for (const auto& c : cases) EXPECT_EQ(SourceRectFor3D(c.mode, 1919, 1080), c.expected) << c.mode;
}

// Both sides are halved together until both fit, so 4097x100 becomes 2048x50 although its height
// fitted already. Odd sizes drop to even ones even where nothing needs halving.
TEST(RendererGeometry, SizeHalving) {
  const struct {
    INT width, height, maxWidth, maxHeight;
    SIZE expected;
  } cases[] = {{8192, 4320, 4096, 4096, {4096, 2160}},   {20000, 10000, 16384, 16384, {10000, 5000}},
               {1919, 1079, 16384, 16384, {1918, 1078}}, {4097, 100, 4096, 4096, {2048, 50}},
               {1920, 1080, 1920, 1080, {1920, 1080}},   {0, 0, 4096, 4096, {0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(HalveToFit(c.width, c.height, c.maxWidth, c.maxHeight), c.expected);
}

}  // namespace
