// Puts racing a close of the same handle from another thread: each put
// either runs on a context that stays alive for it or finds the handle
// closed; never a use of a freed context.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GeneratedStreams.h"
#include "ZemTsRepair.h"
#include "platform/com/Result.h"

namespace {

// Shared by both tests and never reset. Relaxed order is enough, because only the number counts
// and the threads are joined before it is read.
std::atomic<int> callbacks{0};

void Count(tagZemTsRepairOutput*) { callbacks.fetch_add(1, std::memory_order_relaxed); }

// The putter sends blocks of four packets until it is refused, while this thread closes the handle
// after at least one put has returned.
TEST(ZemTsRepairStressTest, PutsRacingCloseSeeTheHandleOpenOrClosed) {
  const std::vector<std::uint8_t> stream = PackTestTransportStream(FieldPes(ProgressiveH264(), true));
  // Forty packets keep the modulus of the offset step well above zero.
  ASSERT_GE(stream.size(), 188u * 40);
  for (int round = 0; round < 1000; ++round) {
    tagZemTsRepairParam param{&Count, nullptr, 0};
    void* handle = nullptr;
    ASSERT_EQ(ZemTsRepairOpen(&handle, &param), S_OK);
    std::atomic<bool> started{false};
    std::atomic<int> bad{0};
    std::thread putter([&] {
      std::size_t offset = 0;
      for (;;) {
        std::vector<std::uint8_t> buffer(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                                         stream.begin() + static_cast<std::ptrdiff_t>(offset + 188 * 4));
        const std::int32_t result =
            ZemTsRepairPutData(handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        started.store(true);
        // The only way out of the loop: if puts after the close were not refused, the join below
        // would never return.
        if (result == E_POINTER) return;
        if (result != S_OK) bad.fetch_add(1);
        // Steps by 752 bytes and wraps so that a whole block always fits. With 7520 bytes the
        // modulus is 6768: after offset 6016 comes 0, and the last block is left out.
        offset = (offset + 188 * 4) % (stream.size() - 188 * 4 - stream.size() % (188 * 4));
      }
    });
    while (!started.load()) std::this_thread::yield();
    // Zero to six yields, by round, move the close to different points of a running put.
    for (int spin = 0; spin < round % 7; ++spin) std::this_thread::yield();
    EXPECT_EQ(ZemTsRepairClose(handle), S_OK);
    // The thread uses locals of this round by reference, so it must end before they go.
    putter.join();
    ASSERT_EQ(bad.load(), 0) << round;
  }
  EXPECT_GT(callbacks.load(), 0);
}

// Two threads put packets and the third analyses the same bytes as elementary stream data, all on
// one handle that stays open until they are joined.
TEST(ZemTsRepairStressTest, CallsOnOneHandleFromSeveralThreadsTakeTurns) {
  const std::vector<std::uint8_t> stream = PackTestTransportStream(FieldPes(ProgressiveH264(), true));
  tagZemTsRepairParam param{&Count, nullptr, 0};
  void* handle = nullptr;
  ASSERT_EQ(ZemTsRepairOpen(&handle, &param), S_OK);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    // The index is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      // Takes whole blocks of eight packets only; a shorter tail is not sent.
      for (std::size_t offset = 0; offset + 188 * 8 <= stream.size(); offset += 188 * 8) {
        std::vector<std::uint8_t> buffer(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                                         stream.begin() + static_cast<std::ptrdiff_t>(offset + 188 * 8));
        const std::int32_t result =
            t == 2
                ? ZemTsRepairParseVideoEsData(handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()), nullptr)
                : ZemTsRepairPutData(handle, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        // Interleaved puts mix two threads' packets, which may well be
        // invalid H.264; any answer but a refused handle is fine.
        if (result != S_OK && result != S_FALSE && result != ZEM_TS_REPAIR_E_EXCEPTION) bad.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(ZemTsRepairClose(handle), S_OK);
}

}  // namespace
