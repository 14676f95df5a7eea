// The kept threads of the band conversion call every band of a job exactly
// once, job after job, whether there are fewer bands than threads or more,
// and a job ends only once all its bands have.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/BandWorkers.h"

namespace {

TEST(BandWorkers, EveryBandOfEachJobIsCalledOnceBeforeTheJobEnds) {
  struct Case {
    int helpers;
    int bands;
  };
  constexpr Case kCases[] = {{0, 3}, {2, 8}, {7, 3}, {7, 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.helpers) + " helpers, " + std::to_string(c.bands) + " bands");
    platform::gfx::BandWorkers workers(c.helpers);
    for (int job = 0; job < 3; ++job) {
      std::vector<std::atomic<int>> calls(static_cast<std::size_t>(c.bands));
      workers.Run(c.bands, [&](int band) {
        // Bands that take a while, so the caller's own run out before the
        // helpers' do.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++calls[static_cast<std::size_t>(band)];
      });
      for (int band = 0; band < c.bands; ++band) EXPECT_EQ(calls[static_cast<std::size_t>(band)].load(), 1) << band;
    }
  }
}

}  // namespace
