/*
 * Checks how in and out ranges on a timeline become spans counted from the start of each file they
 * touch. Channel ranges are first copied into lists, a range is then cut against one file or
 * against all files of a track, and the timeline's frame rate is read separately. Throughout, -1
 * stands for an open end and an out frame is exclusive.
 */
#include <gtest/gtest.h>

#include <climits>

#include "JovExEncode/timelinesections/TimelineSections.h"
#include "TestTimeline.h"

namespace {

// The range is clipped to the file and the file's start is then subtracted: 100..200 over a file
// at 50..1000 gives 50..150, and 0..60 is first clipped to 50..60, giving 0..10.
TEST(TimelineSections, ARangeCutsAFileAtItsEdgesAndOpenEndsReachTheFileEnds) {
  const struct {
    _JOV_IN_OUT_INFO range;
    INT start, end;
    std::optional<FileSpan> span;
  } cases[] = {
      {{100, 200}, 50, 1000, FileSpan{50, 150}}, {{-1, -1}, 50, 1000, FileSpan{0, 950}},
      {{0, 60}, 50, 1000, FileSpan{0, 10}},      {{900, -1}, 50, 1000, FileSpan{850, 950}},
      {{10, 50}, 50, 1000, std::nullopt},      // ends where the file starts
      {{1000, 1200}, 50, 1000, std::nullopt},  // starts where it ends
      {{-1, INT_MAX}, 0, 1, FileSpan{0, 1}},
  };
  for (const auto& c : cases) {
    const auto span = RangeOverlap(c.range, c.start, c.end);
    // Stops the test on a mismatch, because the expected span is dereferenced below whenever a
    // span came back.
    ASSERT_EQ(span.has_value(), c.span.has_value()) << c.range.in << ".." << c.range.out;
    if (span) {
      EXPECT_EQ(span->first, c.span->first) << c.range.in << ".." << c.range.out;
      EXPECT_EQ(span->end, c.span->end) << c.range.in << ".." << c.range.out;
    }
  }
}

// The second channel stays zeroed, with no ranges, and must come back as one range open at both
// ends rather than as an empty list.
TEST(TimelineSections, AChannelWithoutRangesIsWholeAndTheFilesOfARangeComeInOrder) {
  _JOV_IN_OUT_INFO ranges[] = {{10, 20}, {30, -1}};
  _JOV_EXPORT_CHANNEL_INFO channels[2] = {};
  channels[0].inOutCount = 2;
  channels[0].inOuts = ranges;
  const ChannelInOutLists lists = CopyChannelInOuts(channels, 2);
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][1].in, 30);
  EXPECT_EQ(lists[0][1].out, -1);
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_EQ(lists[1][0].in, -1);
  EXPECT_EQ(lists[1][0].out, -1);

  auto player = MakeTimeline({{{0, 100, ScriptedFileReader::Create(L"/a.ts")},
                               {150, 300, ScriptedFileReader::Create(L"/b.ts")},
                               {300, 400, ScriptedFileReader::Create(L"/c.ts")}}},
                             30000, 1001);
  // Frames 50..320 take 50..100 of the first file, all 150 frames of the second and the first 20
  // of the third.
  const auto overlaps = RangeOverlaps(*player, 0, {50, 320}, true);
  ASSERT_EQ(overlaps.size(), 3u);
  EXPECT_EQ(overlaps[0].span.first, 50);
  EXPECT_EQ(overlaps[1].span.end, 150);
  EXPECT_EQ(overlaps[2].span.end, 20);
  ASSERT_TRUE(overlaps[2].reader);
  EXPECT_TRUE(RangeOverlaps(*player, 0, {100, 150}, false).empty()) << "the gap between two files";
  EXPECT_TRUE(RangeOverlaps(*player, 5, {-1, -1}, false).empty()) << "no such track";

  const auto rate = TimelineFrameRate(*player);
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->rate, 30000u);
  EXPECT_EQ(rate->scale, 1001u);
  // A rate of 0 must yield no frame rate at all.
  player->videoInfo = VideoInfoAtRate(0, 1);
  EXPECT_FALSE(TimelineFrameRate(*player));
}

}  // namespace
