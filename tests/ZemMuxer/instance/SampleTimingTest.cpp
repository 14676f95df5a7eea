#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "ZemMuxer/instance/SampleTiming.h"

namespace {

constexpr double kFrame = 0.04;
constexpr double kTolerance = 1e-4;  // truncation to 90 kHz ticks
constexpr std::int64_t kClock = std::int64_t{1} << 33;

struct Timed {
  std::int32_t type;
  double start;
  double end;
  double expectedStart;
  double expectedEnd;
};

template <std::size_t N>
void Check(const Timed (&rows)[N]) {
  SampleTiming timing(kFrame);
  for (std::size_t row = 0; row < N; ++row) {
    double start = rows[row].start;
    double end = rows[row].end;
    timing.Normalise(rows[row].type, start, end);
    EXPECT_NEAR(start, rows[row].expectedStart, kTolerance) << "row " << row;
    EXPECT_NEAR(end, rows[row].expectedEnd, kTolerance) << "row " << row;
  }
}

TEST(SampleTiming, TheFirstSampleLiesTenSecondsInAndEveryTimedSampleMovesWithIt) {
  const double audioEnd = static_cast<double>(kClock + 900000 - 9007200) / 90000;
  Check({
      {1, 100.08, 100.0, 10.0, 9.92},     // the I frame the offset is taken from
      {3, 100.04, 100.04, 9.96, 9.96},    // a B frame shown before it
      {0, 100.5, 0.0, 10.42, audioEnd},   // audio (type 0) moves by the same offset
      {0, 0.0, 0.0, audioEnd, audioEnd},  // type 0 at exactly 0 has no time: its end is taken
  });
}

TEST(SampleTiming, TimesAfterTheCallersClockWrappedContinueWhereTheOnesBeforeEnded) {
  const double lastBeforeWrap = static_cast<double>(kClock - 90000) / 90000;
  Check({
      {1, 95000.0, 95000.0, 10.0, 10.0},
      {2, lastBeforeWrap, -1, static_cast<double>(kClock - 90000 - 8550000000 + 900000) / 90000, -1},
      {2, 0.0, -1, static_cast<double>(kClock - 8550000000 + 900000) / 90000, -1},
  });
  EXPECT_EQ(SampleTiming::Wrap(-1), kClock - 1);
  EXPECT_EQ(SampleTiming::Wrap(kClock), 0);
  EXPECT_EQ(SampleTiming::Wrap(kClock - 1), kClock - 1);
}

TEST(SampleTiming, FramesWithoutATimeGetOneFromTheirDecodingTimeOrTheFrameBefore) {
  Check({
      {1, 0.08, 0.0, 10.0, 9.92},  // start offset 0.08
      {1, -1, 0.4, 10.24, 10.32},  // I: its decoding time less the start offset
      {2, -1, -1, 10.28, -1},      // P: one frame after the last made-up time
      {3, -1, -1, 10.32, -1},
      {0, -1, 0.8, 10.72, 10.72},  // untyped: its decoding time
  });
}

}  // namespace
