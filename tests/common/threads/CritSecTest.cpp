/*
 * Checks that a CCritSec can be locked again by its owner while another thread waits until the
 * owner has released it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/threads/CritSec.h"

namespace {

TEST(CritSec, IsReentrantForItsOwnerAndExcludesOthers) {
  CCritSec lock;
  std::atomic<bool> otherEntered{false};
  std::thread other;
  {
    CAutoLock outer(&lock);
    CAutoLock inner(&lock);
    // A null lock must be accepted and do nothing.
    CAutoLock ignored(nullptr);
    other = std::thread([&] {
      CAutoLock held(&lock);
      otherEntered = true;
    });
    // Gives the other thread time to reach the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherEntered) << "another thread waits while the owner holds the lock";
  }
  other.join();
  EXPECT_TRUE(otherEntered);
}

}  // namespace
