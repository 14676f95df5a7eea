// Laying several audio streams into one block: which streams may join,
// where each stream's read starts against the video, and the copy of any
// frame shape into its slice.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "support/RecordingLogger.h"

namespace {

using Level = RecordingLogger::Level;

// The first stream sets the sample rate and sample size, and later ones join if both match; the
// channel count may differ. The result holds indices into the list, and each stream left out logs
// one warning.
TEST(AudioInterleaveTest, OnlyStreamsOfTheFirstRateAndSampleSizeJoin) {
  struct Case {
    const char* name;
    std::vector<AudioStreamShape> shapes;
    std::vector<std::size_t> chosen;
    std::size_t warnings;
  };
  // In the third case stream 1 differs in rate and stream 2 in sample size, which leaves 0 and 3
  // and gives two warnings. An empty list gives an empty choice.
  const Case cases[] = {
      {"None", {}, {}, 0},
      {"StereoAndSurround", {{48000, 16, 2}, {48000, 16, 6}}, {0, 1}, 0},
      {"OtherRateAndSizeSkipped", {{48000, 16, 2}, {44100, 16, 2}, {48000, 24, 2}, {48000, 16, 1}}, {0, 3}, 2},
      {"FirstDecides", {{44100, 24, 2}, {48000, 24, 2}, {44100, 24, 8}}, {0, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto logger = RecordingLogger::Create();
    EXPECT_EQ(SelectInterleavedStreams(logger.Get(), c.shapes), c.chosen);
    std::size_t warnings = 0;
    for (const auto& line : logger->Lines()) warnings += line.level == Level::Warn ? 1 : 0;
    EXPECT_EQ(warnings, c.warnings);
  }
}

// The stream position is position + startOffset. Below zero, the missing frames become silence,
// limited to the count, and decoding starts at 0: an offset of -999 gives 999 silent frames and
// one decoded.
TEST(AudioInterleaveTest, ReadPlanAgainstTheStreamStart) {
  struct Case {
    const char* name;
    INT64 position;
    UINT count;
    INT64 startOffset;
    StreamReadPlan plan;
  };
  const Case cases[] = {
      {"Aligned", 1000, 512, 0, {0, 1000, 512, 512}},
      {"StreamStartsEarlier", 0, 512, 300, {0, 300, 512, 512}},
      // Half a second late at 48 kHz: the first half of a second's read is silent.
      {"StreamStartsLater", 0, 48000, -24000, {24000, 0, 24000, 24000}},
      {"WholeReadBeforeStart", 0, 1000, -24000, {1000, 0, 0, 1000}},
      {"LastFrameBeforeStart", 0, 1000, -1000, {1000, 0, 0, 1000}},
      {"OneFrameAfterStart", 0, 1000, -999, {999, 0, 1, 1}},
      {"PastTheLateStart", 30000, 100, -24000, {0, 6000, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StreamReadPlan plan = PlanStreamRead(c.position, c.count, c.startOffset);
    EXPECT_EQ(plan.silentFrames, c.plan.silentFrames);
    EXPECT_EQ(plan.streamPosition, c.plan.streamPosition);
    EXPECT_EQ(plan.decoderFrames, c.plan.decoderFrames);
    // The reported count equals the decoder's frames, except when the whole read lies before the
    // start: then it is the full count, although the decoder gives nothing.
    EXPECT_EQ(plan.reportedFrames, c.plan.reportedFrames);
  }
}

TEST(AudioInterleaveTest, AnyFrameShapeIsCopiedIntoItsSlice) {
  struct Case {
    const char* name;
    UINT streamBlockAlign;
    UINT sliceOffset;
    UINT combinedBlockAlign;
  };
  // 3 channels of 24 bits, mono float after a stereo stream, 5.1 float.
  const Case cases[] = {
      {"ThreeChannels24Bit", 9, 0, 13}, {"MonoFloatSecond", 4, 4, 8}, {"SixChannelsFloat", 24, 4, 28}};
  constexpr UINT kFrames = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> source(std::size_t{c.streamBlockAlign} * kFrames);
    // The longest source is 24 * 5 = 120 bytes, so its values run from 1 to at most 120 and cannot
    // be mistaken for the 0xEE filling.
    std::iota(source.begin(), source.end(), BYTE{1});
    std::vector<BYTE> block(std::size_t{c.combinedBlockAlign} * kFrames, 0xEE);

    // The caller adds the slice offset to the target; the function then steps by the combined
    // block size from frame to frame.
    CopyIntoInterleavedSlice(source.data(), c.streamBlockAlign, kFrames, block.data() + c.sliceOffset,
                             c.combinedBlockAlign);

    for (UINT frame = 0; frame < kFrames; ++frame) {
      for (UINT byte = 0; byte < c.combinedBlockAlign; ++byte) {
        const BYTE got = block[std::size_t{frame} * c.combinedBlockAlign + byte];
        const bool inSlice = byte >= c.sliceOffset && byte < c.sliceOffset + c.streamBlockAlign;
        // Bytes outside the slice must keep 0xEE, so a copy that spills into a neighbouring stream
        // fails. For the mono case, frame 1 byte 5 lies at block index 13 and comes from source
        // index 4 + 5 - 4 = 5.
        const BYTE want = inSlice ? source[std::size_t{frame} * c.streamBlockAlign + byte - c.sliceOffset] : BYTE{0xEE};
        ASSERT_EQ(got, want) << "frame " << frame << " byte " << byte;
      }
    }
  }
}

}  // namespace
