/*
 * Writes units into a video stream as a demuxer would and compares what a recording multiplexer
 * receives. Bytes collect in the stream, a chunk record describes them, and the sample record
 * completes the unit and sends it on. The tests cover the wait for a random access chunk, the
 * shifting of times, records that contradict the bytes, and multiplexer failures. Bytes must be
 * written before their records, because the records are checked against the amount collected.
 */
#include <gtest/gtest.h>

#include "RecordingRemuxMultiplexer.h"
#include "StreamFeed.h"
#include "TeskRemuxer/streams/CVideoStream.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;
constexpr INT H264 = 10;
constexpr INT AV1 = 41;

class VideoStreamTest : public ::testing::Test {
 protected:
  // Kept out of the fixture's setup because one test needs Init to fail. A failed ASSERT here
  // leaves only this helper, not the calling test.
  void InitStream(INT mediaType) { ASSERT_EQ(stream.Init(mediaType, &info, mux.Get()), S_OK); }

  // One unit as the demuxer announces it: chunk record first, then the
  // sample record.
  void Feed(std::vector<std::uint8_t> bytes, std::uint32_t flags, SAMPLE_INFO sample) {
    // The size is read before the vector is moved away.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    WriteBytes(stream, std::move(bytes));
    EXPECT_EQ(WriteRecord(stream, AUX_DMUX_CHUNK_INFO, MakeChunk(size, flags)), 0u);
    // The answer is 0 even for units that are not delivered, such as those before the first random
    // access chunk.
    EXPECT_EQ(WriteRecord(stream, AUX_SAMPLE_INFO, sample), 0u);
  }

  platform::ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  platform::ComPtr<RecordingRemuxMultiplexer> mux = RecordingRemuxMultiplexer::Create();
  RemuxVideoInfo info{};
  CVideoStream stream{logger.Get()};
};

TEST_F(VideoStreamTest, NothingIsDeliveredBeforeTheFirstRandomAccessChunk) {
  InitStream(H264);
  EXPECT_EQ(mux->videoTypes, std::vector<INT>{H264});
  Feed({1, 2, 3}, 0, MakeSample(100, 200, 3, true));
  Feed({4, 5}, 0, MakeSample(200, 300, 2, true));
  EXPECT_TRUE(mux->video.empty());
  // The extra bit 1 shows that only the random access bit is tested, while the flags are passed on
  // complete.
  Feed({6, 7, 8, 9}, DMUX_CHUNK_RANDOM_ACCESS | 1, MakeSample(300, 400, 4, true));
  // Once a random access chunk has been seen, units without the flag are delivered too.
  Feed({10}, 0, MakeSample(400, 500, 1, true));
  ASSERT_EQ(mux->video.size(), 2u);
  EXPECT_EQ(mux->video[0].bytes, (std::vector<std::uint8_t>{6, 7, 8, 9}));
  EXPECT_EQ(mux->video[0].chunkFlags, DMUX_CHUNK_RANDOM_ACCESS | 1);
  EXPECT_EQ(mux->video[1].bytes, std::vector<std::uint8_t>{10});
  EXPECT_EQ(mux->video[1].sample.reserved22[0], 0x5A);
  EXPECT_TRUE(logger->Lines().empty());
}

TEST_F(VideoStreamTest, ValidTimesAreRebasedAndInvalidOnesZeroed) {
  InitStream(H264);
  stream.SetTimeOffset(1000);
  Feed({1}, DMUX_CHUNK_RANDOM_ACCESS, MakeSample(5000, 5900, 1, true));
  // An invalid time gives 0 and 0, not the shifted 6000 and 6900, and does not move the current
  // time.
  Feed({2}, 0, MakeSample(7000, 7900, 1, false));
  ASSERT_EQ(mux->video.size(), 2u);
  EXPECT_EQ(mux->video[0].sample.rtStart, 4000);
  EXPECT_EQ(mux->video[0].sample.rtStop, 4900);
  EXPECT_EQ(mux->video[1].sample.rtStart, 0);
  EXPECT_EQ(mux->video[1].sample.rtStop, 0);
  EXPECT_EQ(mux->video[1].sample.bTimeValid, 0);
  // The current time is the last valid start, not rebased.
  EXPECT_EQ(stream.CurrentTime(), 5000);
}

TEST_F(VideoStreamTest, RecordsThatDisagreeWithTheBytesDropTheUnitWithAWarning) {
  InitStream(H264);
  // This unit opens delivery, so later absences come from the bad records alone.
  Feed({1, 2}, DMUX_CHUNK_RANDOM_ACCESS, MakeSample(0, 1, 2, true));

  WriteBytes(stream, {3, 4, 5});
  WriteRecord(stream, AUX_DMUX_CHUNK_INFO, MakeChunk(4, 0));  // length lies
  EXPECT_TRUE(logger->Contains(Level::Warn,
                               L"CVideoStream::AuxInfoCallback() - DMUX_CHUNK_INFO - InfoSize : 82, p->length : 4, "
                               L"m_EsFilledSize : 3"));

  // The next warning counts 2 collected bytes, not 5, which shows that the three bytes before were
  // dropped at once.
  WriteBytes(stream, {6, 7});
  WriteRecord(stream, AUX_DMUX_CHUNK_INFO, MakeChunk(2, 0));
  // Here cbSize matches the two bytes; the record's own size, 70 instead of 72, is enough to drop
  // the unit.
  WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(1, 2, 2, true), 70);  // short record
  EXPECT_TRUE(logger->Contains(Level::Warn,
                               L"CVideoStream::AuxInfoCallback() - SAMPLE_INFO - InfoSize : 70, p->cbSize : 2, "
                               L"m_EsFilledSize : 2"));

  // Unknown records change nothing.
  EXPECT_EQ(WriteRecord(stream, 0x1234, MakeChunk(0, 0)), 0u);
  Feed({8}, 0, MakeSample(2, 3, 1, true));
  ASSERT_EQ(mux->video.size(), 2u);
  EXPECT_EQ(mux->video[1].bytes, std::vector<std::uint8_t>{8});
}

TEST_F(VideoStreamTest, Av1UnitsAreTakenWhateverTheirRecordsSay) {
  InitStream(AV1);
  WriteBytes(stream, {1, 2, 3});
  // Length 9 and record size 40 would both fail the H.264 checks, as would cbSize 7 below; the
  // unit still arrives with its 3 collected bytes.
  WriteRecord(stream, AUX_DMUX_CHUNK_INFO, MakeChunk(9, DMUX_CHUNK_RANDOM_ACCESS), 40);
  WriteRecord(stream, AUX_SAMPLE_INFO, MakeSample(0, 1, 7, true));
  ASSERT_EQ(mux->video.size(), 1u);
  EXPECT_EQ(mux->video[0].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(logger->Lines().empty());
}

TEST_F(VideoStreamTest, TheFirstMultiplexerFailureIsKept) {
  InitStream(H264);
  mux->unitResult = TESK_REMUX_E_DISK_FULL;
  Feed({1}, DMUX_CHUNK_RANDOM_ACCESS, MakeSample(0, 1, 1, true));
  // A later failure must not replace the first one, so that the run reports its original cause.
  mux->unitResult = E_FAIL;
  Feed({2}, 0, MakeSample(1, 2, 1, true));
  mux->unitResult = 1;  // not taken, no failure
  // A positive HRESULT counts as success, so 1 is returned to the caller without touching the
  // error status. The bytes come from the first unit, which was recorded although it was refused.
  EXPECT_EQ(stream.DeliverSample(MakeSample(2, 3, 1, true), mux->video[0].bytes.data(), 1, 0), 1);
  EXPECT_EQ(stream.ErrorStatus(), TESK_REMUX_E_DISK_FULL);
}

TEST_F(VideoStreamTest, InitFailsWhenTheMultiplexerRefusesTheStream) {
  mux->addResult = TESK_REMUX_E_VIDEO_KIND;
  EXPECT_EQ(stream.Init(H264, &info, mux.Get()), TESK_REMUX_E_VIDEO_KIND);
  // A stream whose Init failed has no write face, so nothing can be fed to it.
  EXPECT_EQ(stream.WriteFace(), nullptr);
}

TEST_F(VideoStreamTest, UnitsLargerThanTheBufferArriveWhole) {
  InitStream(H264);
  std::vector<std::uint8_t> big(300000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  Feed(big, DMUX_CHUNK_RANDOM_ACCESS, MakeSample(0, 1, 300000, true));
  // A one-byte unit after the large one shows that the collected size starts from zero again.
  Feed({7}, 0, MakeSample(1, 2, 1, true));
  ASSERT_EQ(mux->video.size(), 2u);
  EXPECT_EQ(mux->video[0].bytes, big);
  EXPECT_EQ(mux->video[1].bytes, std::vector<std::uint8_t>{7});
}

}  // namespace
