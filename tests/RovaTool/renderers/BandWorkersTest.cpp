// The kept threads of the band conversion call every band of a job exactly
// once, job after job, whether there are fewer bands than threads or more,
// and a job ends only once all its bands have, with the exception a band
// threw on whichever thread.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/BandWorkers.h"
#include "support/WaitFor.h"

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
      std::atomic<int> begun{0};
      const std::thread::id caller = std::this_thread::get_id();
      workers.Run(c.bands, [&](int band) {
        ++begun;
        // A helper's band ends only once every band is taken, so the caller
        // has run out of bands of its own while the helper's still runs.
        if (std::this_thread::get_id() != caller) WaitFor([&] { return begun.load() == c.bands; });
        ++calls[static_cast<std::size_t>(band)];
      });
      for (int band = 0; band < c.bands; ++band) EXPECT_EQ(calls[static_cast<std::size_t>(band)].load(), 1) << band;
    }
  }
}

TEST(BandWorkers, ABandThatThrowsEndsItsJobWithTheExceptionOnTheCaller) {
  constexpr int kBands = 8;
  platform::gfx::BandWorkers workers(3);
  for (const bool onHelper : {true, false}) {
    SCOPED_TRACE(onHelper ? "thrown on a helper" : "thrown on the caller");
    std::vector<std::atomic<int>> calls(static_cast<std::size_t>(kBands));
    std::atomic<bool> helperBegun{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto job = [&](int band) {
      ++calls[static_cast<std::size_t>(band)];
      const bool here = std::this_thread::get_id() == caller;
      if (!here) helperBegun = true;
      // The caller's first band waits for a helper's, so both throw.
      if (here) WaitFor([&] { return helperBegun.load(); });
      if (here != onHelper) throw std::runtime_error("band " + std::to_string(band));
    };
    EXPECT_THROW(workers.Run(kBands, job), std::runtime_error);
    for (int band = 0; band < kBands; ++band) EXPECT_EQ(calls[static_cast<std::size_t>(band)].load(), 1) << band;
    // The next job runs whole.
    std::atomic<int> after{0};
    workers.Run(kBands, [&](int) { ++after; });
    EXPECT_EQ(after.load(), kBands);
  }
}

}  // namespace
