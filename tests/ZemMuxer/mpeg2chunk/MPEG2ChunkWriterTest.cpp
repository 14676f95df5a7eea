/*
 * Drives a chunk writer against a memory sink and checks which access unit leaves next and at what
 * time. A test calls SetUpWriter, queues units through Put, then alternates WriteChunk with
 * GetOutputTime, which reports the time of the unit at the head of the queue without removing it.
 * The stream type decides whether times may be missing: plain elementary output accepts units
 * without one, a multiplexed track needs one on its first unit.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ZemMuxer/mpeg2chunk/MPEG2ChunkWriter.h"
#include "ZemMuxer/writers/CMemWriter.h"
#include "common/media/MediaData.h"

namespace {

using UMC::MPEG2ChunkWriter;

class ChunkWriter : public ::testing::Test {
 protected:
  // May be called twice in one test: the second Init drops whatever was still queued. A small
  // outputSize makes the sink refuse a write.
  void SetUpWriter(std::uint32_t streamType, std::uint32_t bitrate = 0, std::int64_t outputSize = 4096) {
    UMC::CMemWriterParams memory;
    memory.block = output_.data();
    memory.size = outputSize;
    ASSERT_EQ(sink_.Init(&memory), UMC::UMC_OK);
    UMC::MPEG2ChunkWriterParams params;
    params.bufferSize = 4096;
    params.inputSize = 1024;
    params.descriptorCount = 2;
    params.dataWriter = &sink_;
    params.streamType = streamType;
    params.frameRate = 25;
    params.bitrate = bitrate;
    ASSERT_EQ(writer_.Init(&params), UMC::UMC_OK);
  }

  // The bytes must fit the room lent, which can be larger than inputSize: one test puts 1250 bytes
  // with an inputSize of 1024.
  UMC::Status Put(const std::vector<std::uint8_t>& bytes, double pts, double dts = UMC::kNoTime) {
    UMC::MediaData room;
    const UMC::Status locked = writer_.LockInputBuffer(&room);
    if (locked != UMC::UMC_OK) return locked;
    std::copy(bytes.begin(), bytes.end(), room.BufferStart());
    room.SetDataSize(bytes.size());
    room.SetTimes(pts, dts);
    return writer_.UnLockInputBuffer(&room, UMC::UMC_OK);
  }

  double OutputTime() {
    // A value no test expects, so a call that leaves it untouched is noticed.
    double seconds = -5;
    EXPECT_EQ(writer_.GetOutputTime(seconds), UMC::UMC_OK);
    return seconds;
  }

  std::array<std::uint8_t, 4096> output_{};
  UMC::CMemWriter sink_;
  MPEG2ChunkWriter writer_;
};

TEST_F(ChunkWriter, RefusesParametersWithoutADataWriter) {
  UMC::MPEG2ChunkWriterParams params;
  params.bufferSize = 100;
  params.inputSize = 10;
  params.descriptorCount = 1;
  // The sizes are valid in both attempts, so neither refusal can stem from them.
  EXPECT_EQ(writer_.Init(&params), UMC::UMC_ERR_NULL_PTR);
  UMC::MPEG2MuxerLinearBufferParams bufferOnly;
  bufferOnly.bufferSize = 100;
  bufferOnly.inputSize = 10;
  bufferOnly.descriptorCount = 1;
  EXPECT_EQ(writer_.Init(&bufferOnly), UMC::UMC_ERR_NULL_PTR);
}

TEST_F(ChunkWriter, WritesAnElementaryStreamOneAccessUnitAChunk) {
  SetUpWriter(UMC::kNoStreamType);
  EXPECT_EQ(writer_.WriteChunk(), UMC::UMC_ERR_NOT_ENOUGH_DATA);
  ASSERT_EQ(Put({1, 2, 3}, UMC::kNoTime), UMC::UMC_OK);
  ASSERT_EQ(Put({4, 5}, UMC::kNoTime), UMC::UMC_OK);
  ASSERT_EQ(writer_.WriteChunk(), UMC::UMC_OK);
  std::uint32_t position = 0;
  ASSERT_EQ(sink_.GetPosition(&position, nullptr), UMC::UMC_OK);
  // Three bytes, not five: the second unit stays queued although the sink has room for both.
  EXPECT_EQ(position, 3u);
  ASSERT_EQ(writer_.WriteChunk(), UMC::UMC_OK);
  EXPECT_EQ(writer_.WriteChunk(), UMC::UMC_ERR_NOT_ENOUGH_DATA);
  // A null buffer with this status marks the end of the stream; from then on an empty queue
  // reports the end instead of a lack of data.
  ASSERT_EQ(writer_.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM), UMC::UMC_OK);
  EXPECT_EQ(writer_.WriteChunk(), UMC::UMC_ERR_END_OF_STREAM);
  double seconds = 0;
  EXPECT_EQ(writer_.GetOutputTime(seconds), UMC::UMC_ERR_END_OF_STREAM);
  EXPECT_EQ(std::vector<std::uint8_t>(output_.begin(), output_.begin() + 5),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

TEST_F(ChunkWriter, AFailedWriteKeepsTheAccessUnitQueued) {
  // Two bytes of output cannot take the three-byte unit.
  SetUpWriter(UMC::kNoStreamType, 0, 2);
  ASSERT_EQ(Put({1, 2, 3}, UMC::kNoTime), UMC::UMC_OK);
  EXPECT_EQ(writer_.WriteChunk(), UMC::UMC_ERR_FAILED);
  double seconds = 0;
  EXPECT_EQ(writer_.GetOutputTime(seconds), UMC::UMC_OK);
}

TEST_F(ChunkWriter, TheFirstSampleOfAMultiplexedTrackMustCarryATime) {
  SetUpWriter(0x0F, 64000);
  EXPECT_EQ(Put(std::vector<std::uint8_t>(100), UMC::kNoTime), UMC::UMC_ERR_INVALID_PARAMS);
  // A time of 0 is a time.
  ASSERT_EQ(Put(std::vector<std::uint8_t>(100), 0.0), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(OutputTime(), 0.0);
  // Later samples without times follow the one before: 800 bits at 64 kbit/s.
  ASSERT_EQ(Put(std::vector<std::uint8_t>(100), UMC::kNoTime), UMC::UMC_OK);
  ASSERT_EQ(writer_.WriteChunk(), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(OutputTime(), 0.0125);
}

TEST_F(ChunkWriter, AudioWithoutBitrateGetsTheDefaultRate) {
  SetUpWriter(0x03, 0);
  // 1250 bytes are 10000 bits, and the next unit is expected 0.1 s later, which puts the default
  // at 100 kbit/s.
  ASSERT_EQ(Put(std::vector<std::uint8_t>(1250), 1.0), UMC::UMC_OK);
  ASSERT_EQ(Put(std::vector<std::uint8_t>(10), UMC::kNoTime), UMC::UMC_OK);
  ASSERT_EQ(writer_.WriteChunk(), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(OutputTime(), 1.1);
}

TEST_F(ChunkWriter, VideoIsScheduledByItsDecodeTimeAndDropsADtsAtItsPts) {
  SetUpWriter(0x1B);
  const std::vector<std::uint8_t> idr{0, 0, 0, 1, 0x65, 0x88};
  // The decode time lies before the presentation time, and the earlier one is what the writer
  // reports.
  ASSERT_EQ(Put(idr, 1.08, 1.0), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(OutputTime(), 1.0);
  ASSERT_EQ(Put(idr, 2.0, 2.0), UMC::UMC_OK);
  ASSERT_EQ(writer_.WriteChunk(), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(OutputTime(), 2.0);
  // Audio keeps no decode time at all.
  SetUpWriter(0x0F, 64000);
  // The unit at 2.0 was still queued before the second setup, so reading 3.0 also shows that Init
  // emptied the queue.
  ASSERT_EQ(Put(std::vector<std::uint8_t>(100), 3.0, 2.5), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(OutputTime(), 3.0);
}

}  // namespace
