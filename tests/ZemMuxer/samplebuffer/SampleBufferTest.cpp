/*
 * Drives a UMC::SampleBuffer from a single thread through its whole cycle: Init with its
 * parameters, room locked and committed on the input side, samples locked and released on the
 * output side. CommitSample and TakeSample carry the ordinary traffic, while cases about partial,
 * foreign or oversized hand-backs call the lock and unlock methods directly. A full ring answers
 * the producer with UMC_ERR_NOT_ENOUGH_BUFFER and an empty one the consumer with
 * UMC_ERR_NOT_ENOUGH_DATA, or with UMC_ERR_END_OF_STREAM once the end was signalled. Each test
 * builds its own buffers, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "SampleBufferFeeding.h"
#include "TransportStreamUnits.h"
#include "ZemMuxer/framework/DefaultMemoryAllocator.h"
#include "ZemMuxer/samplebuffer/SampleBuffer.h"

namespace {

using UMC::SampleBuffer;

// Byte i is seed + i * 31 modulo 256: Pattern(3, 10) gives 10, 41, 72. Two different seeds differ
// at every index, so bytes of a neighbouring sample cannot pass for the expected ones.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
  return bytes;
}

TEST(SampleBuffer, InitChecksItsParameters) {
  struct Case {
    const char* name;
    std::uint64_t inputSize;
    std::uint32_t frames;
    UMC::Status expected;
  };
  // The last two rows overflow in different places. UINT64_MAX - 100 cannot take the 184 bytes
  // that the ring sizes tested below add per frame, while 2^62 still can and only overflows when
  // multiplied by 8 frames, to 2^65.
  const Case cases[] = {
      {"usable", 1000, 4, UMC::UMC_OK},
      {"no frames", 1000, 0, UMC::UMC_ERR_INIT},
      {"no input size", 0, 4, UMC::UMC_ERR_INIT},
      {"a size beyond 64 bits", UINT64_MAX - 100, 4, UMC::UMC_ERR_ALLOC},
      {"a product beyond 64 bits", 1ULL << 62, 8, UMC::UMC_ERR_ALLOC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UMC::MediaBufferParams params = BufferParams(c.inputSize, c.frames);
    SampleBuffer buffer;
    EXPECT_EQ(buffer.Init(&params), c.expected);
  }
  // After a failed Init both lock calls report the missing initialisation, not a full or an empty
  // ring.
  SampleBuffer buffer;
  EXPECT_EQ(buffer.Init(nullptr), UMC::UMC_ERR_NULL_PTR);
  UMC::MediaData data;
  EXPECT_EQ(buffer.LockInputBuffer(&data), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(buffer.LockOutputBuffer(&data), UMC::UMC_ERR_NOT_INITIALIZED);
}

// A frame takes its input size plus 184 bytes, here 1184, and fewer than three frames count as
// three: 1, 2 and 3 give a ring of 3552 bytes, 4 gives 4736. The largest sample it can hold is 312
// bytes smaller than the ring, so 3240 passes and 3241 fails for the smallest one.
TEST(SampleBuffer, SizesItsRingForAtLeastThreeFrames) {
  for (const std::uint32_t frames : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(frames);
    UMC::MediaBufferParams params = BufferParams(1000, frames);
    SampleBuffer buffer;
    ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
    const std::uint64_t ring = 1184ULL * std::max(frames, 3u);
    EXPECT_TRUE(buffer.CanEverHold(ring - 312));
    EXPECT_FALSE(buffer.CanEverHold(ring - 311));
  }
}

// The inner scope destroys the buffer before the allocator, which has to outlive it. The checks
// count on the ring being memory id 1 of a fresh allocator.
TEST(SampleBuffer, UsesTheAllocatorItIsGiven) {
  UMC::DefaultMemoryAllocator allocator;
  UMC::MediaBufferParams params = BufferParams(1000, 3);
  params.memoryAllocator = &allocator;
  {
    SampleBuffer buffer;
    ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
    EXPECT_NE(allocator.Lock(1), nullptr);
    allocator.Unlock(1);
  }
  EXPECT_EQ(allocator.Lock(1), nullptr);  // freed when the buffer closed
}

// Every access unit of a generated stream, through one buffer per track,
// comes out byte-identical with its times while the rings fill and wrap.
TEST(SampleBuffer, CarriesTheUnitsOfAGeneratedStream) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";

  for (const UnitTrack track : {UnitTrack::Video, UnitTrack::Audio}) {
    SCOPED_TRACE(track == UnitTrack::Video ? "video" : "audio");
    std::vector<const StreamUnit*> expected;
    std::size_t largest = 0;
    for (const StreamUnit& unit : units) {
      if (unit.track != track) continue;
      expected.push_back(&unit);
      largest = std::max(largest, unit.data.size());
    }
    // Four seconds give 100 video units at 25 fps and about 188 AAC units of 1024 samples at 48
    // kHz, so 50 is a safe lower bound for both tracks.
    ASSERT_GT(expected.size(), 50u);
    // Three times the largest unit is small against the whole track, which forces the full answers
    // and wraps that are checked at the end.
    UMC::MediaBufferParams params = BufferParams(largest, 3);
    SampleBuffer buffer;
    ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);

    std::vector<TakenSample> taken;
    int fullAnswers = 0;
    int wraps = 0;
    // A sample at a lower address than its predecessor shows that the ring started again nearer
    // its base, and counts as one wrap.
    const auto takeOne = [&] {
      std::optional<TakenSample> sample;
      const UMC::Status status = TakeSample(buffer, sample);
      if (status != UMC::UMC_OK) return status;
      if (!taken.empty() && sample->address < taken.back().address) ++wraps;
      taken.push_back(std::move(*sample));
      return status;
    };
    for (const StreamUnit* unit : expected) {
      UMC::Status status;
      // Takes one sample per refusal and retries, so the ring stays close to full. Other statuses
      // leave the loop and are checked below it.
      while ((status = CommitSample(buffer, unit->data, unit->presentationTime, unit->decodingTime)) ==
             UMC::UMC_ERR_NOT_ENOUGH_BUFFER) {
        ++fullAnswers;
        ASSERT_EQ(takeOne(), UMC::UMC_OK);
      }
      ASSERT_EQ(status, UMC::UMC_OK);
    }
    // A null MediaData is accepted with this status, as there is nothing to commit. Units still
    // queued come out before the end is reported.
    ASSERT_EQ(buffer.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM), UMC::UMC_OK);
    UMC::Status status;
    while ((status = takeOne()) == UMC::UMC_OK) {
    }
    EXPECT_EQ(status, UMC::UMC_ERR_END_OF_STREAM);

    // Has to stop the test on a mismatch, because the loop below indexes expected by the size of
    // taken.
    ASSERT_EQ(taken.size(), expected.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
      ASSERT_EQ(taken[i].data, expected[i]->data) << "unit " << i;
      EXPECT_EQ(taken[i].startTime, expected[i]->presentationTime) << "unit " << i;
      EXPECT_EQ(taken[i].endTime, expected[i]->decodingTime) << "unit " << i;
    }
    EXPECT_GT(fullAnswers, 0);
    EXPECT_GT(wraps, 0);
  }
}

TEST(SampleBuffer, AFullRingAcceptsAgainAfterAConsume) {
  UMC::MediaBufferParams params = BufferParams(1000, 3);
  SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  const std::vector<std::uint8_t> bytes = Pattern(900, 1);
  // The count doubles as the sample's time, which is why the first sample taken must carry time 0.
  int committed = 0;
  while (CommitSample(buffer, bytes, committed, committed) == UMC::UMC_OK) ++committed;
  ASSERT_GE(committed, 2);
  UMC::MediaData room;
  EXPECT_EQ(buffer.LockInputBuffer(&room), UMC::UMC_ERR_NOT_ENOUGH_BUFFER);

  std::optional<TakenSample> first;
  ASSERT_EQ(TakeSample(buffer, first), UMC::UMC_OK);
  EXPECT_EQ(first->data, bytes);
  EXPECT_EQ(first->startTime, 0.0);
  std::optional<TakenSample> second;
  ASSERT_EQ(TakeSample(buffer, second), UMC::UMC_OK);
  EXPECT_EQ(CommitSample(buffer, bytes, 9, 9), UMC::UMC_OK);
}

// A sample larger than the preferred input size that was written at the
// ring's end where its descriptor does not fit moves to the ring's base in
// one piece.
TEST(SampleBuffer, ASampleThatMissesTheRingsEndStartsAgainAtItsBase) {
  UMC::MediaBufferParams params = BufferParams(100, 10);  // a ring of 2840 bytes
  SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(CommitSample(buffer, Pattern(300, 10), i, i), UMC::UMC_OK);
  // The first sample taken from a fresh ring lies at its base, so its address serves as the
  // reference for the large sample later.
  std::optional<TakenSample> taken;
  ASSERT_EQ(TakeSample(buffer, taken), UMC::UMC_OK);
  const std::uint8_t* const base = taken->address;
  ASSERT_EQ(TakeSample(buffer, taken), UMC::UMC_OK);

  // Samples 0 and 1 are released, which frees the front of the ring, while 2 and 3 are still
  // queued. Those two must come out unchanged before the large one.
  const std::vector<std::uint8_t> large = Pattern(500, 77);
  ASSERT_EQ(CommitSample(buffer, large, 4, 4), UMC::UMC_OK);
  for (int i = 2; i < 4; ++i) {
    ASSERT_EQ(TakeSample(buffer, taken), UMC::UMC_OK);
    EXPECT_EQ(taken->data, Pattern(300, 10));
    EXPECT_EQ(taken->startTime, i);
  }
  ASSERT_EQ(TakeSample(buffer, taken), UMC::UMC_OK);
  EXPECT_EQ(taken->address, base);
  EXPECT_EQ(taken->data, large);
  EXPECT_EQ(taken->startTime, 4.0);
}

TEST(SampleBuffer, APartlyConsumedSampleKeepsTheRestWithItsNewTime) {
  UMC::MediaBufferParams params = BufferParams(1000, 3);
  SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  const std::vector<std::uint8_t> bytes = Pattern(100, 3);
  ASSERT_EQ(CommitSample(buffer, bytes, 1.0, 0.5, UMC::P_PICTURE), UMC::UMC_OK);

  UMC::MediaData out;
  ASSERT_EQ(buffer.LockOutputBuffer(&out), UMC::UMC_OK);
  EXPECT_EQ(out.GetFrameType(), UMC::P_PICTURE);
  // Releasing without having advanced leaves the sample at the head of the queue, so the same
  // MediaData can be released again below, this time with 40 of its 100 bytes consumed.
  ASSERT_EQ(buffer.UnLockOutputBuffer(&out), UMC::UMC_OK);  // nothing consumed
  ASSERT_EQ(out.AdvanceData(40), UMC::UMC_OK);
  // The times set here go back with the release and belong to the remaining 60 bytes.
  out.SetTimes(1.25, 0.5);
  ASSERT_EQ(buffer.UnLockOutputBuffer(&out), UMC::UMC_OK);

  std::optional<TakenSample> rest;
  ASSERT_EQ(TakeSample(buffer, rest), UMC::UMC_OK);
  EXPECT_EQ(rest->data, std::vector<std::uint8_t>(bytes.begin() + 40, bytes.end()));
  EXPECT_EQ(rest->startTime, 1.25);
  UMC::MediaData none;
  EXPECT_EQ(buffer.LockOutputBuffer(&none), UMC::UMC_ERR_NOT_ENOUGH_DATA);
  // With nothing queued there is no sample to release, so the call fails.
  EXPECT_EQ(buffer.UnLockOutputBuffer(&none), UMC::UMC_ERR_FAILED);
}

TEST(SampleBuffer, ConsumingMoreThanTheSampleFails) {
  UMC::MediaBufferParams params = BufferParams(1000, 3);
  SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(CommitSample(buffer, Pattern(100, 3), 1, 1), UMC::UMC_OK);
  UMC::MediaData out;
  ASSERT_EQ(buffer.LockOutputBuffer(&out), UMC::UMC_OK);
  std::vector<std::uint8_t> other(300);
  // Describes an unrelated 300-byte buffer in place of the 100-byte sample. The refusal must not
  // consume anything, so the whole sample is taken afterwards.
  UMC::MediaData wrong;
  wrong.AttachBuffer(other.data(), other.size());
  EXPECT_EQ(buffer.UnLockOutputBuffer(&wrong), UMC::UMC_ERR_FAILED);
  std::optional<TakenSample> still;
  ASSERT_EQ(TakeSample(buffer, still), UMC::UMC_OK);
  EXPECT_EQ(still->data, Pattern(100, 3));
}

TEST(SampleBuffer, DeliversWhatIsQueuedAfterTheEndOfTheStream) {
  UMC::MediaBufferParams params = BufferParams(1000, 3);
  SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(CommitSample(buffer, Pattern(10, 1), 0, 0), UMC::UMC_OK);
  ASSERT_EQ(CommitSample(buffer, Pattern(20, 2), 1, 1), UMC::UMC_OK);
  ASSERT_EQ(buffer.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM), UMC::UMC_OK);

  std::optional<TakenSample> taken;
  ASSERT_EQ(TakeSample(buffer, taken), UMC::UMC_OK);
  EXPECT_EQ(taken->data, Pattern(10, 1));
  ASSERT_EQ(TakeSample(buffer, taken), UMC::UMC_OK);
  EXPECT_EQ(taken->data, Pattern(20, 2));
  UMC::MediaData out;
  EXPECT_EQ(buffer.LockOutputBuffer(&out), UMC::UMC_ERR_END_OF_STREAM);
  // The end is a lasting state: asking again gives the same answer until Reset, after which an
  // empty ring means waiting for data once more.
  EXPECT_EQ(buffer.LockOutputBuffer(&out), UMC::UMC_ERR_END_OF_STREAM);

  // Reset starts a new stream.
  ASSERT_EQ(buffer.Reset(), UMC::UMC_OK);
  EXPECT_EQ(buffer.LockOutputBuffer(&out), UMC::UMC_ERR_NOT_ENOUGH_DATA);
  EXPECT_EQ(CommitSample(buffer, Pattern(10, 1), 0, 0), UMC::UMC_OK);
}

TEST(SampleBuffer, CommitsOnlyWhatWasWrittenIntoItsRoom) {
  UMC::MediaBufferParams params = BufferParams(1000, 3);
  SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);
  std::vector<std::uint8_t> elsewhere(100);
  UMC::MediaData foreign;
  foreign.AttachBuffer(elsewhere.data(), elsewhere.size());
  foreign.SetDataSize(100);
  EXPECT_EQ(buffer.UnLockInputBuffer(&foreign, UMC::UMC_OK), UMC::UMC_ERR_FAILED);
  // Null is refused with UMC_OK, since a commit needs data; it is accepted only together with the
  // end of the stream in the tests above.
  EXPECT_EQ(buffer.UnLockInputBuffer(nullptr, UMC::UMC_OK), UMC::UMC_ERR_NULL_PTR);

  // Data claimed beyond the room handed out.
  UMC::MediaData room;
  ASSERT_EQ(buffer.LockInputBuffer(&room), UMC::UMC_OK);
  UMC::MediaData stretched;
  // Starts at the right address but claims one byte more than the room that was locked, so the
  // start alone cannot make a commit valid.
  stretched.AttachBuffer(room.DataStart(), room.BufferSize() + 1000);
  stretched.SetDataSize(room.BufferSize() + 1);
  EXPECT_EQ(buffer.UnLockInputBuffer(&stretched, UMC::UMC_OK), UMC::UMC_ERR_FAILED);

  UMC::MediaData out;
  // None of the refused commits may have left a sample behind.
  EXPECT_EQ(buffer.LockOutputBuffer(&out), UMC::UMC_ERR_NOT_ENOUGH_DATA);
}

}  // namespace
