#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "SampleBufferFeeding.h"
#include "ZemMuxer/samplebuffer/SampleBuffer.h"

namespace {

constexpr int kUnits = 100000;

// Unit n: its size and bytes follow from n alone, so the consumer can check
// every one without sharing anything with the producer.
std::size_t UnitSize(int n) { return 1 + static_cast<std::size_t>((n * 7919) % 1500); }

std::vector<std::uint8_t> UnitBytes(int n) {
  std::vector<std::uint8_t> bytes(UnitSize(n));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(n * 13 + i);
  return bytes;
}

// A producer commits while a consumer releases through one ring that is
// small enough to be full again and again.
TEST(SampleBufferStress, EveryUnitComesOutOnceInOrderWhileTheRingFills) {
  UMC::MediaBufferParams params = BufferParams(1500, 4);
  UMC::SampleBuffer buffer;
  ASSERT_EQ(buffer.Init(&params), UMC::UMC_OK);

  std::atomic<int> fullAnswers{0};
  std::atomic<bool> producerFailed{false};
  std::thread producer([&] {
    for (int n = 0; n < kUnits; ++n) {
      const std::vector<std::uint8_t> bytes = UnitBytes(n);
      UMC::Status status;
      while ((status = CommitSample(buffer, bytes, n, n - 1)) == UMC::UMC_ERR_NOT_ENOUGH_BUFFER) {
        fullAnswers.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::yield();
      }
      if (status != UMC::UMC_OK) {
        producerFailed = true;
        break;
      }
    }
    buffer.UnLockInputBuffer(nullptr, UMC::UMC_ERR_END_OF_STREAM);
  });

  int next = 0;
  int mismatches = 0;
  UMC::Status status;
  for (;;) {
    std::optional<TakenSample> taken;
    status = TakeSample(buffer, taken);
    if (status == UMC::UMC_ERR_NOT_ENOUGH_DATA) {
      std::this_thread::yield();
      continue;
    }
    if (status != UMC::UMC_OK) break;
    if (taken->startTime != next || taken->endTime != next - 1 || taken->data != UnitBytes(next)) ++mismatches;
    ++next;
  }
  producer.join();

  EXPECT_FALSE(producerFailed);
  EXPECT_EQ(status, UMC::UMC_ERR_END_OF_STREAM);
  EXPECT_EQ(next, kUnits);
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(fullAnswers.load(), 0);
}

}  // namespace
