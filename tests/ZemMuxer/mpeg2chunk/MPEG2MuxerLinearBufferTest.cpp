/*
 * Exercises a ring buffer that queues samples with their times and hands them out as contiguous
 * chunks of a requested size. Data enters by LockInputBuffer and Commit; GetChunk only looks at
 * the data, and ConsumeChunk moves the reader on and frees room. The tests follow both positions
 * around the end of the buffer and check how a sample's time, duration and stamps change when it
 * is split over several chunks.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ZemMuxer/mpeg2chunk/MPEG2MuxerLinearBuffer.h"
#include "common/media/MediaData.h"

namespace {

using UMC::MPEG2Chunk;
using UMC::MPEG2MuxerLinearBuffer;
using UMC::MPEG2SampleEntry;

MPEG2SampleEntry Entry(double pts, double duration = 0.04, std::uint8_t flags = UMC::kMpeg2FrameOther) {
  MPEG2SampleEntry entry;
  entry.pts = pts;
  entry.duration = duration;
  entry.flags = flags;
  return entry;
}

class LinearBuffer : public ::testing::Test {
 protected:
  // inputSize is the least contiguous room a lock must find, not a limit on a commit. A mask of 0
  // leaves chunks free of alignment.
  void SetUpBuffer(std::uint32_t bufferSize, std::uint32_t inputSize, std::uint8_t mask = 0) {
    UMC::MPEG2MuxerLinearBufferParams params;
    params.bufferSize = bufferSize;
    params.inputSize = inputSize;
    params.descriptorCount = 1;
    params.alignmentMask = mask;
    ASSERT_EQ(buffer_.Init(&params), UMC::UMC_OK);
  }

  // Queues size bytes counting up from first.
  UMC::Status Queue(std::uint32_t size, std::uint8_t first, MPEG2SampleEntry entry = Entry(0)) {
    UMC::MediaData room;
    const UMC::Status locked = buffer_.LockInputBuffer(&room);
    if (locked != UMC::UMC_OK) return locked;
    // Checked before filling, since a lock promises only inputSize bytes.
    if (room.BufferSize() < size) return UMC::UMC_ERR_NOT_ENOUGH_BUFFER;
    for (std::uint32_t at = 0; at < size; ++at) room.BufferStart()[at] = static_cast<std::uint8_t>(first + at);
    // Commits directly so that a test can set each field of the entry.
    return buffer_.Commit(size, entry);
  }

  MPEG2MuxerLinearBuffer buffer_;
};

TEST_F(LinearBuffer, RefusesForeignOrEmptyParameters) {
  // Parameters of another type are refused with the same status as a null pointer.
  UMC::MediaReceiverParams foreign;
  EXPECT_EQ(buffer_.Init(&foreign), UMC::UMC_ERR_NULL_PTR);
  EXPECT_EQ(buffer_.Init(nullptr), UMC::UMC_ERR_NULL_PTR);
  // Each round zeroes one of the three sizes and keeps the other two valid.
  for (int zero = 0; zero < 3; ++zero) {
    UMC::MPEG2MuxerLinearBufferParams params;
    params.bufferSize = zero == 0 ? 0 : 100;
    params.inputSize = zero == 1 ? 0 : 10;
    params.descriptorCount = zero == 2 ? 0 : 1;
    EXPECT_EQ(buffer_.Init(&params), UMC::UMC_ERR_INVALID_PARAMS) << zero;
  }
}

TEST_F(LinearBuffer, AChunkAcrossTheWrapPointComesBackContiguousFromTheGuardArea) {
  SetUpBuffer(100, 30);
  ASSERT_EQ(Queue(30, 0), UMC::UMC_OK);
  ASSERT_EQ(Queue(30, 30), UMC::UMC_OK);
  ASSERT_EQ(Queue(25, 60), UMC::UMC_OK);  // 15 bytes left at the end: too few for the next input
  MPEG2Chunk chunk;
  ASSERT_EQ(buffer_.GetChunk(60, chunk), UMC::UMC_OK);
  ASSERT_EQ(buffer_.ConsumeChunk(60), UMC::UMC_OK);
  // The writer wraps to the start, leaving the 15 bytes unused.
  ASSERT_EQ(Queue(30, 85), UMC::UMC_OK);
  // The chunk joins the 25 bytes at 60 to 84 with the first 15 from the start of the buffer. The
  // values run on without a gap because the last input began at 85.
  ASSERT_EQ(buffer_.GetChunk(40, chunk), UMC::UMC_OK);
  ASSERT_EQ(chunk.size, 40u);
  for (std::uint32_t at = 0; at < 40; ++at) ASSERT_EQ(chunk.data[at], 60 + at) << at;
  ASSERT_EQ(buffer_.ConsumeChunk(40), UMC::UMC_OK);
  // 30 - 15 = 15 bytes remain, one too few. Only after the end of the stream is a short chunk
  // handed out.
  ASSERT_EQ(buffer_.GetChunk(16, chunk), UMC::UMC_ERR_NOT_ENOUGH_DATA);
  buffer_.SetEndOfStream();
  ASSERT_EQ(buffer_.GetChunk(40, chunk), UMC::UMC_OK);
  ASSERT_EQ(chunk.size, 15u);
  EXPECT_EQ(chunk.data[0], 100);
  EXPECT_EQ(chunk.data[14], 114);
}

TEST_F(LinearBuffer, TheWriterWaitsWhileTheReaderHoldsTheRoom) {
  SetUpBuffer(100, 30);
  ASSERT_EQ(Queue(30, 0), UMC::UMC_OK);
  ASSERT_EQ(Queue(30, 0), UMC::UMC_OK);
  ASSERT_EQ(Queue(30, 0), UMC::UMC_OK);
  // 10 bytes left at the end and the reader still at the start.
  UMC::MediaData room;
  EXPECT_EQ(buffer_.LockInputBuffer(&room), UMC::UMC_ERR_NOT_ENOUGH_BUFFER);
  ASSERT_EQ(buffer_.ConsumeChunk(40), UMC::UMC_OK);
  // Wrapped with 40 bytes before the reader: one input fits, then no more.
  ASSERT_EQ(Queue(30, 0), UMC::UMC_OK);
  EXPECT_EQ(buffer_.LockInputBuffer(&room), UMC::UMC_ERR_NOT_ENOUGH_BUFFER);
  // A refused lock lends no room.
  EXPECT_EQ(room.BufferSize(), 0u);
}

TEST_F(LinearBuffer, AnOverrunCommitLeavesTheQueueAsItWas) {
  SetUpBuffer(100, 30);
  ASSERT_EQ(Queue(60, 0), UMC::UMC_OK);
  // 100 - 60 leaves 40 bytes, so 41 overrun by one. Had the entry been queued all the same, the
  // last end time would be 1.04.
  EXPECT_EQ(buffer_.Commit(41, Entry(1)), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(buffer_.BytesAvailable(), 60u);
  EXPECT_DOUBLE_EQ(buffer_.LastEndTime(), 0.04);
}

TEST_F(LinearBuffer, HalfAFrameWrittenSchedulesTheRestHalfItsDurationLater) {
  SetUpBuffer(1000, 200);
  ASSERT_EQ(Queue(100, 0, Entry(2.0, 0.04)), UMC::UMC_OK);
  MPEG2Chunk chunk;
  ASSERT_EQ(buffer_.GetChunk(50, chunk), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(chunk.pts, 2.0);
  ASSERT_EQ(buffer_.ConsumeChunk(50), UMC::UMC_OK);
  UMC::MPEG2SampleDescriptor first;
  // 50 of 100 bytes are gone, so the time moves by half of 0.04 to 2.02 and 0.02 of the duration
  // remains.
  ASSERT_TRUE(buffer_.FirstSample(first));
  EXPECT_DOUBLE_EQ(first.time, 2.02);
  EXPECT_DOUBLE_EQ(first.duration, 0.02);
  // The stamp was written with the first half.
  EXPECT_EQ(first.pts, UMC::kNoTime);
  EXPECT_EQ(first.data[0], 50);
}

TEST_F(LinearBuffer, AChunkTakesTheStampsOfTheFirstAccessUnitBeginningInIt) {
  SetUpBuffer(1000, 200);
  MPEG2SampleEntry late = Entry(1.0);
  late.accessUnitOffset = 60;  // the picture begins after 60 bytes of headers
  ASSERT_EQ(Queue(100, 0, late), UMC::UMC_OK);
  ASSERT_EQ(Queue(100, 0, Entry(1.04)), UMC::UMC_OK);
  MPEG2Chunk chunk;
  // Bytes 0 to 49 end before the picture at 60, so the chunk gets no stamp, though it holds data
  // of a stamped sample.
  ASSERT_EQ(buffer_.GetChunk(50, chunk), UMC::UMC_OK);
  EXPECT_EQ(chunk.pts, UMC::kNoTime);
  ASSERT_EQ(buffer_.ConsumeChunk(50), UMC::UMC_OK);
  // Bytes 50 to 149 hold two beginnings, at 60 and at 100. The first one wins, and its offset
  // counts from the start of the chunk: 60 - 50 = 10.
  ASSERT_EQ(buffer_.GetChunk(100, chunk), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(chunk.pts, 1.0);
  EXPECT_EQ(chunk.accessUnitOffset, 10u);
  ASSERT_EQ(buffer_.ConsumeChunk(50), UMC::UMC_OK);
  ASSERT_EQ(buffer_.GetChunk(50, chunk), UMC::UMC_OK);
  EXPECT_DOUBLE_EQ(chunk.pts, 1.04);
  EXPECT_EQ(chunk.accessUnitOffset, 0u);
  // One byte past the beginning is enough: the rest of the unit carries no stamp.
  ASSERT_EQ(buffer_.ConsumeChunk(1), UMC::UMC_OK);
  ASSERT_EQ(buffer_.GetChunk(50, chunk), UMC::UMC_OK);
  EXPECT_EQ(chunk.pts, UMC::kNoTime);
}

TEST_F(LinearBuffer, AnAlignmentMaskEndsAChunkBeforeAFlaggedSample) {
  SetUpBuffer(1000, 200, UMC::kMpeg2FrameI);
  ASSERT_EQ(Queue(100, 0, Entry(0, 0.04, UMC::kMpeg2FrameI)), UMC::UMC_OK);
  ASSERT_EQ(Queue(30, 0, Entry(0.04, 0.04, UMC::kMpeg2FrameB)), UMC::UMC_OK);
  ASSERT_EQ(Queue(100, 0, Entry(0.08, 0.04, UMC::kMpeg2FrameI)), UMC::UMC_OK);
  MPEG2Chunk chunk;
  ASSERT_EQ(buffer_.GetChunk(200, chunk), UMC::UMC_OK);
  EXPECT_EQ(chunk.size, 130u);
}

}  // namespace
