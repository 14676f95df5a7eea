// The display aspect of MPEG-2 demuxed video from its sample aspect: the
// DVD and broadcast shapes by table, everything else by reduction.

#include <gtest/gtest.h>

#include "RovaReader/mpeg2/Mpeg2DisplayAspect.h"

namespace {

struct AspectCase {
  INT width;
  INT height;
  AspectRatio sample;
  AspectRatio display;
};

class Mpeg2DisplayAspectTest : public testing::TestWithParam<AspectCase> {};

TEST_P(Mpeg2DisplayAspectTest, GivesTheDisplayShape) {
  const AspectCase& c = GetParam();
  const AspectRatio got = SampleAspectToDisplayAspect(c.width, c.height, c.sample);
  EXPECT_EQ(got.x, c.display.x);
  EXPECT_EQ(got.y, c.display.y);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Mpeg2DisplayAspectTest,
                         testing::Values(
                             // By table: the products would not reduce to these.
                             AspectCase{720, 480, {40, 33}, {16, 9}}, AspectCase{720, 480, {10, 11}, {4, 3}},
                             AspectCase{720, 480, {9, 10}, {4, 3}}, AspectCase{720, 480, {6, 5}, {16, 9}},
                             AspectCase{480, 480, {15, 11}, {4, 3}}, AspectCase{480, 480, {20, 11}, {16, 9}},
                             AspectCase{480, 576, {18, 11}, {4, 3}}, AspectCase{480, 576, {24, 11}, {16, 9}},
                             AspectCase{720, 576, {12, 11}, {4, 3}}, AspectCase{720, 576, {16, 11}, {16, 9}},
                             AspectCase{960, 720, {1, 1}, {16, 9}}, AspectCase{4096, 2160, {1, 1}, {19, 10}},
                             // The table matches the reduced sample aspect.
                             AspectCase{720, 480, {80, 66}, {16, 9}},
                             // By reduction.
                             AspectCase{704, 480, {10, 11}, {4, 3}}, AspectCase{1440, 1080, {4, 3}, {16, 9}},
                             AspectCase{720, 480, {32, 27}, {16, 9}}, AspectCase{1920, 1080, {1, 1}, {16, 9}},
                             AspectCase{720, 576, {1, 1}, {5, 4}},
                             // Nothing signalled: left as it is.
                             AspectCase{720, 480, {0, 1}, {0, 1}}, AspectCase{720, 480, {4, 0}, {4, 0}},
                             // No width: 0:1.
                             AspectCase{0, 480, {1, 1}, {0, 1}}));

}  // namespace
