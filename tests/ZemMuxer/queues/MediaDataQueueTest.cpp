/*
 * Checks the pooled sample queue between a producer and a consumer. Put fills a free pool sample,
 * LockData hands out the oldest filled one, and UnlockData makes it free again, so a sample is
 * free, filled or taken. A null Put marks the end of the stream. The cases cover pool growth and
 * its limit, the return codes, looking ahead, Reset, and two threads working at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "ZemMuxer/queues/CMediaDataQueueImpl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The vector is this call's own and is gone on return, so a later match with Held shows that the
// queue kept a copy.
HRESULT PutBytes(CMediaDataQueue& queue, Bytes bytes, double start = 1.0, std::int32_t type = 0) {
  UMC::MediaData sample;
  sample.AttachBuffer(bytes.data(), bytes.size());
  sample.SetDataSize(bytes.size());
  sample.SetTimes(start, 0.5);
  sample.SetFrameType(type);
  return queue.Put(&sample);
}

Bytes Held(const UMC::MediaData& sample) { return Bytes(sample.DataStart(), sample.DataStart() + sample.DataSize()); }

TEST(MediaDataQueue, ThePoolStartsAtTheInitialCountGrowsToTwoHundredAndThenRefuses) {
  CMediaDataQueueImpl queue(10);
  for (int put = 0; put < 10; ++put) ASSERT_EQ(PutBytes(queue, {1, 2, 3}), S_OK);
  int free = -1;
  int filled = -1;
  queue.GetCounts(&free, &filled);
  EXPECT_EQ(free, 0);
  EXPECT_EQ(filled, 10);
  // The first ten puts used up the initial pool, so each of these makes it grow until kPoolLimit
  // is reached.
  for (int put = 10; put < CMediaDataQueueImpl::kPoolLimit; ++put) ASSERT_EQ(PutBytes(queue, {4}), S_OK) << put;
  EXPECT_EQ(PutBytes(queue, {5}), E_OUTOFMEMORY);
  queue.GetCounts(&free, &filled);
  EXPECT_EQ(filled, CMediaDataQueueImpl::kPoolLimit) << "a refused put leaves nothing half-queued";

  UMC::MediaData* taken = nullptr;
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK);
  EXPECT_EQ(Held(*taken), (Bytes{1, 2, 3}));
  // WaitFree answers 1 when no room came in time and 0 when there is room. A taken sample still
  // occupies its place until UnlockData.
  EXPECT_EQ(queue.WaitFree(0), 1) << "taken is not free yet";
  ASSERT_EQ(queue.UnlockData(taken), S_OK);
  EXPECT_EQ(queue.WaitFree(0), 0);
  EXPECT_EQ(PutBytes(queue, {6}), S_OK);
}

TEST(MediaDataQueue, ASampleLargerThanItsPoolBufferGrowsItAndKeepsTimesAndType) {
  CMediaDataQueueImpl queue(1);
  ASSERT_EQ(PutBytes(queue, {1}), S_OK);
  Bytes large(100000);
  // The values repeat only after 256 bytes, so a copy that is cut or shifted by a few bytes does
  // not compare equal.
  for (std::size_t index = 0; index < large.size(); ++index) large[index] = static_cast<std::uint8_t>(index * 7);
  ASSERT_EQ(PutBytes(queue, large, 2.5, UMC::B_PICTURE), S_OK);
  UMC::MediaData* first = nullptr;
  UMC::MediaData* second = nullptr;
  ASSERT_EQ(queue.LockData(&first, 0), S_OK);
  ASSERT_EQ(queue.LockData(&second, 0), S_OK);
  EXPECT_EQ(Held(*second), large);
  double start = 0;
  double end = 0;
  second->GetTimes(start, end);
  EXPECT_EQ(start, 2.5);
  // PutBytes gives every sample the end time 0.5, whatever its start.
  EXPECT_EQ(end, 0.5);
  EXPECT_EQ(second->GetFrameType(), UMC::B_PICTURE);
}

TEST(MediaDataQueue, FrameTypesOutsideTheKnownFiveBecomeNone) {
  CMediaDataQueueImpl queue(1);
  ASSERT_EQ(PutBytes(queue, {1}, 1.0, 8), S_OK);
  UMC::MediaData* taken = nullptr;
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK);
  EXPECT_EQ(taken->GetFrameType(), 0);
}

TEST(MediaDataQueue, LockAnswersWhetherItWaitedInVainOrTheStreamEnded) {
  CMediaDataQueueImpl queue(2);
  UMC::MediaData* taken = nullptr;
  EXPECT_EQ(queue.LockData(nullptr, 0), E_INVALIDARG);
  // A wait in vain gives E_OUTOFMEMORY, while the end of the stream gives 1. A consumer has to
  // tell them apart, since only the first is worth another try.
  EXPECT_EQ(queue.LockData(&taken, 20), E_OUTOFMEMORY);
  ASSERT_EQ(PutBytes(queue, {9}), S_OK);
  ASSERT_EQ(queue.Put(nullptr), S_OK);
  EXPECT_FALSE(queue.IsDrained());
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK) << "what was queued before the end is still handed out";
  EXPECT_EQ(queue.LockData(&taken, 0), 1);
  // The queue counts as ended although the last sample is still out with the consumer.
  EXPECT_TRUE(queue.IsEnded());

  // UnlockData accepts only samples that the queue itself handed out.
  UMC::MediaData stranger;
  EXPECT_EQ(queue.UnlockData(&stranger), E_FAIL);
  EXPECT_EQ(queue.UnlockData(nullptr), E_INVALIDARG);
}

TEST(MediaDataQueue, PeekLooksAtTheSampleAfterTheOldestOutstanding) {
  // Taken samples and then filled ones form a single row, and PeekNextTime reads its second place.
  // With starts 1, 2 and 3 that is 2.0 whether none, one or two are taken.
  CMediaDataQueueImpl queue(4);
  double t = -1;
  ASSERT_EQ(PutBytes(queue, {1}, 1.0), S_OK);
  EXPECT_EQ(queue.PeekNextTime(&t), E_FAIL) << "one sample has nothing after it";
  ASSERT_EQ(PutBytes(queue, {2}, 2.0), S_OK);
  ASSERT_EQ(PutBytes(queue, {3}, 3.0), S_OK);
  ASSERT_EQ(queue.PeekNextTime(&t), S_OK);
  EXPECT_EQ(t, 2.0) << "nothing taken: the second filled";
  UMC::MediaData* taken = nullptr;
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK);
  ASSERT_EQ(queue.PeekNextTime(&t), S_OK);
  EXPECT_EQ(t, 2.0) << "one taken: the first filled";
  // The first sample is deliberately not given back: it must stay outstanding for the second taken
  // one to be the answer.
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK);
  ASSERT_EQ(queue.PeekNextTime(&t), S_OK);
  EXPECT_EQ(t, 2.0) << "two taken: the second taken";
  // The argument is read as well as written: a caller that passes in 0.0 gets 0.0 back, although
  // the next sample starts at 2.0.
  double zero = 0.0;
  ASSERT_EQ(queue.PeekNextTime(&zero), S_OK);
  EXPECT_EQ(zero, 0.0);
}

TEST(MediaDataQueue, ResetFreesEverySampleButKeepsTheEnd) {
  CMediaDataQueueImpl queue(3);
  for (int put = 0; put < 3; ++put) ASSERT_EQ(PutBytes(queue, {1}), S_OK);
  UMC::MediaData* taken = nullptr;
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK);
  ASSERT_EQ(queue.Put(nullptr), S_OK);
  // One sample is taken and two are filled at this point. All three become free, the taken one
  // without an UnlockData.
  queue.Reset();
  int free = 0;
  int filled = 0;
  queue.GetCounts(&free, &filled);
  EXPECT_EQ(free, 3);
  EXPECT_EQ(filled, 0);
  EXPECT_TRUE(queue.IsEnded());
  EXPECT_EQ(queue.StatusText(), L"Free 3 Buffered 0");
}

TEST(MediaDataQueue, GivingASampleBackWakesAProducerWaitingForRoom) {
  CMediaDataQueueImpl queue(1);
  for (int put = 0; put < CMediaDataQueueImpl::kPoolLimit; ++put) ASSERT_EQ(PutBytes(queue, {1}), S_OK);
  ASSERT_EQ(PutBytes(queue, {1}), E_OUTOFMEMORY);
  // Starts at -1 because WaitFree itself can answer 0 or 1.
  std::atomic<int> waited{-1};
  // The test holds whichever thread runs first: if the sample is given back before the wait
  // begins, WaitFree finds room at once.
  std::thread producer([&] { waited = queue.WaitFree(10000); });
  UMC::MediaData* taken = nullptr;
  ASSERT_EQ(queue.LockData(&taken, 0), S_OK);
  ASSERT_EQ(queue.UnlockData(taken), S_OK);
  producer.join();
  EXPECT_EQ(waited, 0);
}

TEST(MediaDataQueue, OneProducerAndOneConsumerPassEverySampleInOrder) {
  CMediaDataQueueImpl queue(10);
  constexpr int kSamples = 3000;
  std::thread producer([&] {
    for (int index = 0; index < kSamples;) {
      // Size and fill follow from the index, so a mixed-up sample shows: index 300 gives 300 % 97
      // + 1 = 10 bytes of value 44.
      Bytes bytes(static_cast<std::size_t>(index % 97 + 1), static_cast<std::uint8_t>(index));
      if (PutBytes(queue, bytes, index) == S_OK) {
        ++index;
      } else {
        // The index does not advance on a refused put, so the same sample is tried again and none
        // is skipped.
        queue.WaitFree(100);
      }
    }
    // The end goes in after the last sample; without it the consumer loop would never see 1 and
    // would not stop.
    queue.Put(nullptr);
  });
  int expected = 0;
  for (;;) {
    UMC::MediaData* taken = nullptr;
    const HRESULT locked = queue.LockData(&taken, 100);
    if (locked == 1) break;
    if (locked != S_OK) continue;
    EXPECT_EQ(taken->GetStartTime(), expected);
    EXPECT_EQ(taken->DataSize(), static_cast<std::uint64_t>(expected % 97 + 1));
    EXPECT_EQ(taken->DataStart()[0], static_cast<std::uint8_t>(expected));
    ++expected;
    ASSERT_EQ(queue.UnlockData(taken), S_OK);
  }
  producer.join();
  EXPECT_EQ(expected, kSamples);
}

}  // namespace
