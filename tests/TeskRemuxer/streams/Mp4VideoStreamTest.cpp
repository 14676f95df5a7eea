/*
 * Feeds numbered two-byte units into an MP4 video stream and checks what reaches a recording
 * multiplexer. The stream starts by holding units until five valid times in a row let it place
 * them in the sample table. It then hands them out one per DeliverPreserved call, and after the
 * last one it passes new units straight through. The tests cover that path, a restarted count,
 * tables that do not fit, and a stream with nothing held.
 */
#include <gtest/gtest.h>

#include "RecordingRemuxMultiplexer.h"
#include "StreamFeed.h"
#include "TeskRemuxer/streams/CMcMp4VideoStream.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;
using Mode = CMcMp4VideoStream::Mode;
constexpr INT H264 = 10;
constexpr std::int64_t FRAME = 900900;  // 29.97 frames per second

class Mp4VideoStreamTest : public ::testing::Test {
 protected:
  Mp4VideoStreamTest() {
    // EXPECT is used because the fatal ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_EQ(stream.Init(H264, &info, mux.Get()), S_OK);
    for (int i = 0; i < 20; ++i) {
      demuxer_sample_info entry{};
      entry.timestamp = i * FRAME;
      entry.duration = FRAME;
      table.push_back(entry);
    }
    // The pointer is taken after the last push_back, since a growing vector moves its entries.
    stream.SetSampleTable(table.data(), table.size());
  }
  void Feed(std::uint8_t tag, SAMPLE_INFO sample) {
    WriteBytes(stream, {tag, tag});
    WriteRecord(stream, AUX_DMUX_CHUNK_INFO, MakeChunk(2, DMUX_CHUNK_RANDOM_ACCESS));
    sample.cbSize = 2;
    WriteRecord(stream, AUX_SAMPLE_INFO, sample);
  }
  // The stop is one tick past the table's frame end, so a unit's own stop can be told from one
  // worked out from the table.
  SAMPLE_INFO Valid(int index) { return MakeSample(index * FRAME, index * FRAME + 1, 2, true); }
  SAMPLE_INFO Invalid() { return MakeSample(0, 0, 2, false); }

  platform::ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  platform::ComPtr<RecordingRemuxMultiplexer> mux = RecordingRemuxMultiplexer::Create();
  RemuxVideoInfo info{};
  std::vector<demuxer_sample_info> table;
  // Declared last, so it is destroyed before the table, multiplexer and logger it was given.
  CMcMp4VideoStream stream{logger.Get()};
};

TEST_F(Mp4VideoStreamTest, HeldSamplesTakeTheirTimesFromTheTableAndAreDeliveredInOrder) {
  stream.SetTimeOffset(FRAME);
  Feed(0, Invalid());
  Feed(1, Invalid());
  // The fifth valid time, 6 * FRAME, is table entry 6; with seven units held, the first maps to 6
  // - 6 = entry 0.
  for (int i = 2; i < 7; ++i) Feed(static_cast<std::uint8_t>(i), Valid(i));
  EXPECT_TRUE(mux->video.empty());
  EXPECT_EQ(stream.CurrentMode(), Mode::TimesApplied);
  EXPECT_TRUE(logger->Contains(Level::Info, L"apply timestamp. preserved ES data count is 7"));
  // While times are applied, nothing new is taken.
  EXPECT_EQ(stream.DeliverSample(Valid(7), nullptr, 0, 0), E_FAIL);

  UINT length = 0;
  int delivered = 0;
  while ((length = stream.DeliverPreserved()) != 0) {
    EXPECT_EQ(length, 2u);
    ++delivered;
  }
  EXPECT_EQ(delivered, 7);
  EXPECT_EQ(stream.CurrentMode(), Mode::Passing);
  EXPECT_TRUE(logger->Contains(Level::Info, L"all preserved ES data is delivered"));
  Feed(7, Valid(7));
  ASSERT_EQ(mux->video.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    const auto& unit = mux->video[i];
    EXPECT_EQ(unit.bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)}));
    EXPECT_EQ(unit.sample.bTimeValid, 1);
    // For i = 0 the unsigned i - 1 wraps and the cast turns it into -1, so the first start is
    // -FRAME: table time 0 less the offset.
    EXPECT_EQ(unit.sample.rtStart, static_cast<std::int64_t>(i - 1) * FRAME) << i;
    EXPECT_EQ(unit.chunkFlags, DMUX_CHUNK_RANDOM_ACCESS);
  }
  EXPECT_EQ(mux->video[0].sample.rtStop, 0);
  // Unit 7 was passed through, so it keeps its own stop: 7 * FRAME + 1 less the offset FRAME.
  EXPECT_EQ(mux->video[7].sample.rtStop, 6 * FRAME + 1);
}

TEST_F(Mp4VideoStreamTest, AnInvalidTimeStartsTheCountAgain) {
  for (int i = 0; i < 4; ++i) Feed(static_cast<std::uint8_t>(i), Valid(i));
  Feed(4, Invalid());
  for (int i = 5; i < 9; ++i) Feed(static_cast<std::uint8_t>(i), Valid(i));
  EXPECT_EQ(stream.CurrentMode(), Mode::Holding);
  EXPECT_EQ(stream.HeldCount(), 9u);
  // This is the fifth valid time since the reset: entry 9 with ten units held puts the first at
  // entry 0.
  Feed(9, Valid(9));
  EXPECT_EQ(stream.CurrentMode(), Mode::TimesApplied);
  EXPECT_EQ(stream.ErrorStatus(), S_OK);
}

TEST_F(Mp4VideoStreamTest, ATableThatCannotExplainTheHeldSamplesFailsTheRun) {
  // Ten held samples, the fifth valid time found at index 5: the first
  // would map before the table's start.
  for (int i = 0; i < 5; ++i) Feed(static_cast<std::uint8_t>(i), Invalid());
  // Entry 5 less the nine units before it gives -4, so no times are applied and nothing is
  // delivered.
  for (int i = 1; i < 6; ++i) Feed(static_cast<std::uint8_t>(i), Valid(i));
  EXPECT_TRUE(logger->Contains(
      Level::Error, L"current time stamp is found. but index is invalid. timestamp : " + std::to_wstring(5 * FRAME)));
  EXPECT_EQ(stream.ErrorStatus(), E_FAIL);
  EXPECT_EQ(stream.CurrentMode(), Mode::Holding);
  EXPECT_TRUE(mux->video.empty());

  CMcMp4VideoStream other(logger.Get());
  ASSERT_EQ(other.Init(H264, &info, mux.Get()), S_OK);
  // The three entries start at 0, FRAME and 2 * FRAME, so the fifth time, 104, matches none.
  other.SetSampleTable(table.data(), 3);
  for (int i = 0; i < 5; ++i) {
    WriteBytes(other, {1});
    WriteRecord(other, AUX_DMUX_CHUNK_INFO, MakeChunk(1, DMUX_CHUNK_RANDOM_ACCESS));
    WriteRecord(other, AUX_SAMPLE_INFO, MakeSample(100 + i, 200, 1, true));
  }
  EXPECT_TRUE(logger->Contains(Level::Error, L"current time stamp is not found in SampleInfoMap. timestamp : 104"));
  EXPECT_EQ(other.ErrorStatus(), E_FAIL);
}

TEST_F(Mp4VideoStreamTest, DeliverPreservedWithNothingHeldStartsPassingThrough) {
  EXPECT_EQ(stream.DeliverPreserved(), 0u);
  EXPECT_EQ(stream.CurrentMode(), Mode::Passing);
  EXPECT_TRUE(logger->Contains(Level::Info, L"all preserved ES data is delivered"));
  Feed(3, Invalid());
  ASSERT_EQ(mux->video.size(), 1u);
  EXPECT_EQ(mux->video[0].sample.rtStart, 0);
}

}  // namespace
