// The Windows Media reader's picture rules on their own: where a frame
// lies at a rate, which cached picture a frame takes, the rate measured
// from picture spacing, the display shape from a pixel shape, and the copy
// that refuses a picture smaller than the stream says.

#include <gtest/gtest.h>

#include <vector>

#include "RovaReader/wmv/WmvAspectRatio.h"
#include "RovaReader/wmv/WmvPictureCache.h"
#include "RovaReader/wmv/WmvPictureCopy.h"

namespace {

using platform::wmf::NssBuffer;

// Each picture gets an empty buffer that is not null, since the tests built on this look only at
// times. Times go in as listed, in rising order in every caller.
WmvPictureCache CacheOf(std::initializer_list<INT64> times) {
  WmvPictureCache cache;
  for (const INT64 time : times) cache.Append({time, std::make_shared<NssBuffer>(std::vector<BYTE>{})});
  return cache;
}

TEST(WmvFrameTarget, RatesWithAZeroTermHaveNoFrames) {
  // A frame's time is frame * denominator * 10,000,000 / numerator in 100 ns units, so a zero
  // numerator would divide by zero and a zero denominator would put every frame at 0.
  EXPECT_FALSE(WmvFrameTargetOf(10, RovaMakePair(0, 1)));
  EXPECT_FALSE(WmvFrameTargetOf(10, RovaMakePair(25, 0)));
  EXPECT_FALSE(WmvFrameTargetOf(-1, RovaMakePair(25, 1)));
  const auto ntsc = WmvFrameTargetOf(3, RovaMakePair(30000, 1001));
  ASSERT_TRUE(ntsc);
  // 3 * 1001 * 10,000,000 / 30000 is exactly 1001000. The tolerance is a quarter of the 333666.67
  // frame interval, rounded down.
  EXPECT_EQ(ntsc->time, 1001000);
  EXPECT_EQ(ntsc->tolerance, 83416);
  // The largest frame number at the slowest rate does not overflow.
  const auto far = WmvFrameTargetOf(0x7FFFFFFF, RovaMakePair(1, 0xFFFFFFFF));
  ASSERT_TRUE(far);
  // The exact time, about 9.2e25, does not fit in 64 signed bits, so only the sign is checked; a
  // wrapped product could come out negative.
  EXPECT_GT(far->time, 0);
}

struct FindCase {
  const char* name;
  std::vector<INT64> cached;
  INT64 target;
  bool strict;
  INT64 found;  // -1: none
};

// Times are 25 frames per second in 100 ns units, and the test's tolerance of 100000 is a quarter
// of that spacing. 600000 lies outside the tolerance of both neighbours, yet a strict search still
// succeeds because a later picture shows that 400000 is the one on screen.
const FindCase kFinds[] = {
    {"WithinAQuarterFrame", {0, 400000, 800000}, 390000, true, 400000},
    {"BetweenTwoTakesTheEarlier", {0, 400000, 800000}, 600000, true, 400000},
    {"PastTheLastIsNotStrict", {0, 400000}, 1000000, true, -1},
    {"PastTheLastTakesIt", {0, 400000}, 1000000, false, 400000},
    {"BeforeTheFirstTakesIt", {400000, 800000}, 0, false, 400000},
    {"EmptyFindsNothing", {}, 0, false, -1},
};

class WmvPictureFindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(WmvPictureFindTest, TakesThePictureShownAtTheTime) {
  const FindCase& c = GetParam();
  WmvPictureCache cache;
  // The search compares times alone, so null pictures will do.
  for (const INT64 time : c.cached) cache.Append({time, nullptr});
  const DECODE_FRAME* picture = cache.Find({c.target, 100000}, c.strict);
  EXPECT_EQ(picture ? picture->time : -1, c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, WmvPictureFindTest, ::testing::ValuesIn(kFinds),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WmvPictureCache, KeepsOnlyTheLastPictureReadWhenReadingOn) {
  WmvPictureCache cache = CacheOf({0, 400000, 800000});
  cache.KeepOnly(400000);
  EXPECT_FALSE(cache.Find({0, 1000}, false) == nullptr);
  // A search that is not strict would have taken the picture at 0 had it survived.
  EXPECT_EQ(cache.Find({0, 1000}, false)->time, 400000);
  // A time that matches no picture empties the cache.
  cache.KeepOnly(123);
  EXPECT_EQ(cache.Find({0, 1000}, false), nullptr);
}

// Fewer than six intervals are averaged as they are: 800000 / 2. With eight, six of them span
// 2000000 and give 333333, where all eight would give 333750 and carry the millisecond rounding
// into the rate.
TEST(WmvPictureCache, MeasuresSpacingOverWholeGroupsOfSix) {
  EXPECT_FALSE(CacheOf({}).MeanInterval());
  EXPECT_FALSE(CacheOf({5}).MeanInterval());
  EXPECT_EQ(CacheOf({0, 400000, 800000}).MeanInterval(), 400000);
  // Millisecond times of 29.97 frames per second: eight intervals count as six.
  EXPECT_EQ(CacheOf({0, 330000, 670000, 1000000, 1330000, 1670000, 2000000, 2340000, 2670000}).MeanInterval(), 333333);
}

struct AspectCase {
  INT width;
  INT height;
  UINT x;
  UINT y;
  UINT64 display;
};

// 720x480 at 40:33 works out to 20:11 and at 10:11 to 15:11, so these must snap to the nearby
// broadcast shape. 1280x544 is near neither and only reduces, to 40:17.
const AspectCase kAspects[] = {
    {720, 480, 40, 33, RovaMakePair(16, 9)}, {720, 480, 10, 11, RovaMakePair(4, 3)},
    {1024, 768, 1, 1, RovaMakePair(4, 3)},   {1280, 544, 1, 1, RovaMakePair(40, 17)},
    {1920, 800, 1, 1, RovaMakePair(12, 5)},  {1280, 1080, 3, 2, RovaMakePair(16, 9)},
    {480, 480, 15, 11, RovaMakePair(4, 3)},  {528, 480, 160, 99, RovaMakePair(16, 9)},
};

TEST(WmvAspectRatio, BroadcastShapesAreExactAndOthersReduce) {
  for (const AspectCase& c : kAspects) {
    EXPECT_EQ(WmvDisplayAspectFromPixelAspect(c.width, c.height, c.x, c.y), c.display)
        << c.width << "x" << c.height << " " << c.x << ":" << c.y;
  }
  EXPECT_TRUE(IsBroadcastDisplayAspect(RovaMakePair(16, 9)));
  EXPECT_FALSE(IsBroadcastDisplayAspect(RovaMakePair(40, 17)));
}

TEST(WmvPictureCopy, APictureSmallerThanTheStreamIsRefused) {
  platform::codecsdk::UccFrameDescriptor layout{};
  ASSERT_EQ(DescribeWmvSample(&layout, 64, 48), 0);
  std::vector<BYTE> destination(static_cast<std::size_t>(layout.size), 0x11);
  platform::codecsdk::McFrameDescriptor planes{};
  planes.width = 64;
  planes.height = 48;
  planes.fourCC = VideoFourCC_NV12;
  // NV12 has two planes, luma and interleaved chroma, both placed here inside the one destination
  // block.
  for (int i = 0; i < 2; ++i) {
    planes.plane[i] = destination.data() + layout.offset[i];
    planes.stride[i] = layout.stride[i];
  }
  // With every converter member null, the copy has to manage without one.
  const WmvConverter noConverter{nullptr, nullptr, nullptr};
  const NssBuffer tooShort(std::vector<BYTE>(static_cast<std::size_t>(layout.size) - 1, 0x80));
  EXPECT_EQ(CopyWmvPicture(tooShort, 64, 48, true, noConverter, planes), E_FAIL);
  // The fill value is still there, so the size was checked before the first byte was written.
  EXPECT_EQ(destination.front(), 0x11);
  const NssBuffer whole(std::vector<BYTE>(static_cast<std::size_t>(layout.size), 0x80));
  EXPECT_EQ(CopyWmvPicture(whole, 64, 48, true, noConverter, planes), S_OK);
  // The last byte changed, so the copy ran to the end of the chroma plane.
  EXPECT_EQ(destination.back(), 0x80);
}

}  // namespace
