/*
 * Drives the slow call timer with a hand-set clock, so no test has to wait. A timer reads the
 * clock when made and reports when its scope ends, so the ticks are moved in between and the log
 * is checked afterwards.
 */
#include <gtest/gtest.h>

#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "support/RecordingLogger.h"

namespace {

INT64 fakeTicks = 0;
INT64 FakeClock() { return fakeTicks; }

TEST(SlowCallLogger, WarnsOnlyAboutCallsLongerThanOneSecond) {
  struct Case {
    INT64 elapsedTicks;
    bool warned;
  } cases[] = {
      {0, false},
      {10000000, false},  // exactly 1000 ms
      {10009999, false},  // 1000.9999 ms truncates to 1000
      {10010000, true},   // 1001 ms
  };
  for (const Case& c : cases) {
    auto logger = RecordingLogger::Create();
    // Starting far from zero shows that the difference counts, not the clock's value: 10010000
    // ticks at 10000 per millisecond give 1001.
    fakeTicks = 5000000000;
    {
      CSlowCallLogger timer(logger.Get(), L"mp4DemuxSeek(VIDEO)", &FakeClock);
      fakeTicks += c.elapsedTicks;
    }
    EXPECT_EQ(logger->Contains(RecordingLogger::Level::Warn, L"mp4DemuxSeek(VIDEO) too slow : 1001ms"), c.warned)
        << c.elapsedTicks;
    EXPECT_EQ(logger->Lines().size(), c.warned ? 1u : 0u);
  }
}

TEST(SlowCallLogger, HoldsTheLoggerOnlyWhileTiming) {
  auto logger = RecordingLogger::Create();
  const ULONG before = logger->References();
  auto timer = MakeGetNextVideoFrameTimer(logger.Get());
  EXPECT_EQ(logger->References(), before + 1);
  timer.reset();
  EXPECT_EQ(logger->References(), before);
  CSlowCallLogger withoutLogger(nullptr, L"nothing");
}

}  // namespace
