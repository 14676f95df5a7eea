// The samples of each output frame: the calculators' counts add up to the
// exact samples of the frames, and the speed's fractions are carried.
#include <gtest/gtest.h>

#include <cmath>

#include "JovExEncode/audiopath/CSectionAudio.h"

namespace {

struct RateCase {
  const char* name;
  UINT numerator, denominator;
  INT rate, speed;
};

TEST(FrameSamples, CountsOverAThousandFramesAddUpExactly) {
  const RateCase cases[] = {
      {"29.97 at 48 kHz", 30000, 1001, 48000, 100},
      {"59.94 at 48 kHz", 60000, 1001, 48000, 100},
      {"25 at 44.1 kHz", 25, 1, 44100, 100},
      {"29.97 at 44.1 kHz, speed 50", 30000, 1001, 44100, 50},
      {"59.94 at 48 kHz, speed 200", 60000, 1001, 48000, 200},
      {"25 at 48 kHz, speed 33", 25, 1, 48000, 33},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ComPtr<IRovaSampleCalc> destination;
    ASSERT_EQ(S_OK, CreateRovaSampleCalc(destination.ReleaseAndGetAddressOf(), 48000,
                                         RovaMakePair(c.numerator, c.denominator), nullptr));
    CFrameSamples samples;
    ASSERT_EQ(S_OK,
              samples.Prepare(c.rate, RovaMakePair(c.numerator, c.denominator), c.speed, destination.Get(), nullptr));
    INT64 source = 0, output = 0;
    for (int frame = 0; frame < 1000; ++frame) {
      const auto [count, destinationCount] = samples.Next();
      source += count;
      output += destinationCount;
    }
    // 1000 frames last 1000 x den / num seconds.
    const double exact = 1000.0 * c.denominator / c.numerator;
    EXPECT_EQ(static_cast<INT64>(std::llround(48000 * exact)), output);
    EXPECT_NEAR(c.rate * exact * c.speed / 100.0, static_cast<double>(source), 1.0);
  }
}

}  // namespace
