// How the frames of a video stream fall on its pictures: one each, except
// across a pause in the time stamps, whose frames repeat the picture before
// it.

#include "platform/codecsdk/formats/PictureGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using platform::codecsdk::PictureGrid;

// Times in a 90 kHz clock: one second is 90,000, a 30 fps period 3,000.
constexpr std::int64_t kSecond = 90'000;
constexpr std::int64_t kPeriod = 3'000;

// count pictures one period apart from `from`.
void Append(std::vector<std::int64_t>& pts, std::int64_t from, int count, std::int64_t step = kPeriod) {
  for (int i = 0; i < count; ++i) pts.push_back(from + i * step);
}

TEST(PictureGridTest, PauseRepeatsThePictureBeforeItForTheFramesItSpans) {
  struct Case {
    const char* name;
    std::int64_t pause;    // from the last picture before it to the first after it
    std::int32_t repeats;  // frames it adds
  };
  const Case cases[] = {
      {"three seconds", 3 * kSecond + kPeriod, 90},
      {"two seconds and a little", 2 * kSecond + kPeriod + kPeriod / 3, 60},
      {"two seconds and most of a period", 2 * kSecond + kPeriod + 2 * kPeriod / 3, 61},
      {"ten seconds", 10 * kSecond, 299},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::int64_t> pts;
    Append(pts, 1000, 40);
    Append(pts, pts.back() + test.pause, 20);
    const PictureGrid grid(pts, kSecond);
    ASSERT_TRUE(grid.HasGaps());
    EXPECT_EQ(grid.Period(), kPeriod);
    EXPECT_EQ(grid.FrameCount(60), 60 + test.repeats);
    EXPECT_EQ(grid.PictureOf(39), 39);
    EXPECT_EQ(grid.PictureOf(40), 39);
    EXPECT_EQ(grid.PictureOf(39 + test.repeats), 39);
    EXPECT_EQ(grid.PictureOf(40 + test.repeats), 40);
    EXPECT_EQ(grid.PictureOf(59 + test.repeats), 59);
    EXPECT_EQ(grid.FirstFrameOf(39), 39);
    EXPECT_EQ(grid.LastFrameOf(39), 39 + test.repeats);
    EXPECT_EQ(grid.FirstFrameOf(40), 40 + test.repeats);
    EXPECT_EQ(grid.LastFrameOf(40), 40 + test.repeats);
  }
}

TEST(PictureGridTest, StepsThatAreNoPauseKeepOneFramePerPicture) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> pts;
  };
  std::vector<std::int64_t> dropped;  // every fifth picture left out
  for (int i = 0; i < 100; ++i)
    if (i % 5 != 0) dropped.push_back(i * kPeriod);
  std::vector<std::int64_t> slow;  // half a frame per second
  Append(slow, 0, 10, 2 * kSecond);
  std::vector<std::int64_t> jump;  // a clock set forward, closed by the demuxers
  Append(jump, 0, 30);
  Append(jump, jump.back() + 10 * kSecond + kPeriod, 30);
  std::vector<std::int64_t> second;  // one second without pictures
  Append(second, 0, 30);
  Append(second, second.back() + kSecond, 30);
  std::vector<std::int64_t> huge;  // times far apart at both ends of the clock
  huge = {std::numeric_limits<std::int64_t>::min(), 0, kPeriod, std::numeric_limits<std::int64_t>::max()};
  const Case cases[] = {
      {"dropped pictures", dropped}, {"a slow rate", slow}, {"a jump", jump}, {"a second", second}, {"huge", huge}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const PictureGrid grid(test.pts, kSecond);
    const auto count = static_cast<std::int32_t>(test.pts.size());
    EXPECT_FALSE(grid.HasGaps());
    EXPECT_EQ(grid.FrameCount(count), count);
    for (std::int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(grid.PictureOf(i), i);
      EXPECT_EQ(grid.FirstFrameOf(i), i);
      EXPECT_EQ(grid.LastFrameOf(i), i);
    }
  }
}

}  // namespace
