// The pauses a stream read without an index meets: which holes before a
// picture delivered past its target count as one, and which frames then
// show the picture before it.

#include <gtest/gtest.h>

#include <vector>

#include "RovaReader/mpeg2/MetTimeStampPauses.h"

namespace {

constexpr INT64 kSecond = 27'000'000;
constexpr INT64 kFrame = kSecond / 30;

// Thirty pictures a second up to 4 s, and the picture after them.
MetTimeStampPauses ReadUpTo(INT64 after) {
  MetTimeStampPauses pauses;
  for (INT64 picture = 0; picture < 120; ++picture) pauses.Read(picture * kFrame);
  pauses.Read(after);
  return pauses;
}

TEST(MetTimeStampPausesTest, OnlyAHoleOfASecondToTenBeforeThePictureDeliveredIsAPause) {
  const INT64 last = 119 * kFrame;
  struct Case {
    const char* name;
    INT64 after;  // the picture after the last one before 4 s
    INT64 target;
    bool pause;
  };
  const Case cases[] = {
      {"three seconds without a picture", last + 3 * kSecond, 5 * kSecond, true},
      {"ten seconds", last + 10 * kSecond, 5 * kSecond, true},
      {"a jump of the clock", last + 10 * kSecond + 1, 5 * kSecond, false},
      {"no more than a second", last + kSecond, last + kSecond / 2, false},
      {"the picture delivered is the target's own", last + 3 * kSecond, last + 3 * kSecond, false},
      {"a target before the last picture ahead of the hole", last + 3 * kSecond, last - kFrame, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MetTimeStampPauses pauses = ReadUpTo(test.after);
    EXPECT_EQ(pauses.Meet(test.target, test.after, kFrame), test.pause);
    EXPECT_EQ(pauses.PictureBefore(test.target), test.pause ? last : -1);
    // Met once; the frames of the pause then show the picture before it.
    EXPECT_FALSE(pauses.Meet(test.target, test.after, kFrame));
  }
}

TEST(MetTimeStampPausesTest, APauseIsKnownAfterMovesUntilItIsCleared) {
  const INT64 last = 119 * kFrame;
  const INT64 after = last + 3 * kSecond;
  MetTimeStampPauses pauses = ReadUpTo(after);
  ASSERT_TRUE(pauses.Meet(5 * kSecond, after, kFrame));
  pauses.Moved();
  for (const INT64 time : {last, last + 1, 6 * kSecond, after - 1})
    EXPECT_EQ(pauses.PictureBefore(time), time == last ? -1 : last) << time;
  EXPECT_EQ(pauses.PictureBefore(after), -1);
  pauses.Clear();
  EXPECT_EQ(pauses.PictureBefore(6 * kSecond), -1);
}

// Only samples read since the last move tell what lies before a picture.
TEST(MetTimeStampPausesTest, SamplesReadBeforeAMoveShowNoPause) {
  const INT64 after = 119 * kFrame + 3 * kSecond;
  MetTimeStampPauses pauses = ReadUpTo(after);
  pauses.Moved();
  pauses.Read(after);
  EXPECT_FALSE(pauses.Meet(5 * kSecond, after, kFrame));
  EXPECT_EQ(pauses.PictureBefore(5 * kSecond), -1);
}

}  // namespace
