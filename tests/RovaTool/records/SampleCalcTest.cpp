/*
 * Checks how audio samples are shared out over video frames when the sampling rate does not divide
 * evenly by the frame rate. NextFrameSampleCount returns a whole count and advances a counter,
 * while SamplesBeforeFrame gives the total for the first n frames and leaves that counter alone.
 * The tests hold the two against each other and against tables and 128-bit integer arithmetic that
 * does not depend on the calculator. Which rounding applies depends on the pair of rates, and
 * frame rates outside the known set are refused.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaSampleCalc> MakeCalc(INT samplesPerSec, INT numerator, INT denominator) {
  ComPtr<IRovaSampleCalc> calc;
  EXPECT_EQ(CreateRovaSampleCalc(calc.ReleaseAndGetAddressOf(), samplesPerSec,
                                 RovaMakePair(UINT(numerator), UINT(denominator)), nullptr),
            S_OK);
  return calc;
}

// Consumes frames: a second call continues where this one stopped unless ResetCounter is called in
// between.
std::vector<UINT> NextCounts(IRovaSampleCalc* calc, int count) {
  std::vector<UINT> counts;
  for (int i = 0; i < count; ++i) counts.push_back(calc->NextFrameSampleCount());
  return counts;
}

// floor or ceiling of n * S * denominator / numerator, exactly.
INT64 ExactFloor(INT64 n, INT64 s, INT64 numerator, INT64 denominator) {
  // Far frames need the 128 bits: 2147483647 * 2000000000 * 1001 is about 4.3e21, beyond the
  // 9.2e18 an INT64 can hold. Division truncates toward zero, which equals the floor because the
  // tests pass no negative values.
  return static_cast<INT64>(static_cast<__int128>(n) * s * denominator / numerator);
}
INT64 ExactCeiling(INT64 n, INT64 s, INT64 numerator, INT64 denominator) {
  const __int128 product = static_cast<__int128>(n) * s * denominator;
  // Adding numerator - 1 before dividing rounds up. For frame 1 at 16000 and 12/1 this is (16000 +
  // 11) / 12 = 1334, where the exact share is 1333.33.
  return static_cast<INT64>((product + numerator - 1) / numerator);
}

// The label in rule appears in failure traces; its letters match the rule rows further down. D
// cases repeat one truncated count, so 11025 / 50 = 220.5 gives 220 each time and 440 after two
// frames, not 441. At 10 samples and 25 frames per second that count would be 0, so the general
// rule takes over and reaches 2 after five frames.
struct CountCase {
  const char* rule;
  INT numerator;
  INT denominator;
  INT samplesPerSec;
  std::vector<UINT> firstCounts;
  int n;
  // Expected total of the first n frames. n may lie beyond the counts listed in firstCounts, so
  // this also checks frames that are not spelled out.
  INT64 samplesBefore;
};

// One case for each rule and each fixed pattern, with the counts that open
// the sequence and one total.
const CountCase kCountCases[] = {
    {"F 30000/1001 at 44100", 30000, 1001, 44100, {1471, 1471, 1472, 1471, 1472, 1471}, 100, 147147},
    {"F 24000/1001 at 48000", 24000, 1001, 48000, {2002, 2002, 2002}, 7, 14014},
    {"C 12 at 16000", 12, 1, 16000, {1334, 1333, 1333, 1334}, 3, 4000},
    {"C 24 at 44100", 24, 1, 44100, {1838, 1837, 1838}, 3, 5513},
    {"C 60 at 32000", 60, 1, 32000, {534, 533, 533}, 2, 1067},
    {"C 12000/1001 at 32000", 12000, 1001, 32000, {2670, 2669, 2669}, 3, 8008},
    {"C 15000/1001 at 48000", 15000, 1001, 48000, {3204, 3203, 3203, 3203, 3203}, 5, 16016},
    {"C 120000/1001 at 24000", 120000, 1001, 24000, {201, 200, 200, 200, 200}, 5, 1001},
    {"C 100 at 22050", 100, 1, 22050, {221, 220, 221, 220}, 3, 662},
    {"D 25 at 44100", 25, 1, 44100, {1764, 1764}, 9, 15876},
    {"D 50 at 11025 drops the half sample", 50, 1, 11025, {220, 220, 220}, 2, 440},
    {"D 100 at 44100", 100, 1, 44100, {441, 441}, 4, 1764},
    {"D giving 0 falls back on G", 25, 1, 10, {0, 0, 1, 0, 1}, 5, 2},
    {"G 30000/1001 at 192000", 30000, 1001, 192000, {6406, 6406, 6407, 6406, 6406, 6407}, 5, 32032},
    {"G 12 at 8000", 12, 1, 8000, {666, 667, 666, 667, 667, 666}, 3, 2000},
    {"G 0/1 gives nothing", 0, 1, 48000, {0, 0}, 10, 0},
    {"P1 15000/1001 at 24000", 15000, 1001, 24000, {1600, 1602, 1602, 1602, 1602, 1600}, 6, 9608},
    {"P2 15000/1001 at 32000",
     15000,
     1001,
     32000,
     {2136, 2136, 2136, 2136, 2136, 2136, 2136, 2135, 2135, 2135, 2135, 2135, 2135, 2135, 2135, 2136},
     8,
     17087},
    {"P3 15000/1001 at 96000", 15000, 1001, 96000, {6408, 6406, 6406, 6406, 6406, 6408}, 2, 12814},
    {"P4 30000/1001 at 32000",
     30000,
     1001,
     32000,
     {1066, 1068, 1068, 1068, 1068, 1068, 1068, 1066, 1068, 1068, 1068, 1068, 1068, 1068, 1068, 1066},
     15,
     16016},
    {"P5 30000/1001 at 48000", 30000, 1001, 48000, {1600, 1602, 1602, 1602, 1602, 1600}, 5, 8008},
    {"P6 30000/1001 at 96000", 30000, 1001, 96000, {3200, 3204, 3204, 3204, 3204, 3200}, 3, 9608},
    {"P7 60000/1001 at 24000", 60000, 1001, 24000, {401, 401, 400, 400, 400, 401}, 7, 2804},
    {"P8 60000/1001 at 96000", 60000, 1001, 96000, {1600, 1602, 1602, 1602, 1602, 1600}, 4, 6406},
    {"P9 120000/1001 at 48000", 120000, 1001, 48000, {401, 401, 400, 400, 400, 401}, 2, 802},
};

TEST(SampleCalc, EachRuleAndPatternGivesItsCountsAndTotals) {
  for (const auto& c : kCountCases) {
    SCOPED_TRACE(c.rule);
    auto calc = MakeCalc(c.samplesPerSec, c.numerator, c.denominator);
    EXPECT_EQ(NextCounts(calc.Get(), int(c.firstCounts.size())), c.firstCounts);
    EXPECT_EQ(calc->SamplesBeforeFrame(c.n), c.samplesBefore);
    // The counter now stands after the listed frames, and for a changing sequence only a reset
    // brings back the opening count.
    calc->ResetCounter();
    EXPECT_EQ(calc->NextFrameSampleCount(), c.firstCounts[0]);
  }
}

// Which rule each common pair of rates follows: F floor, C ceiling, - the
// general rule, a digit a fixed pattern (checked above).
struct RuleRow {
  INT numerator;
  INT denominator;
  // One character per entry of kSamplingRates, in the same order. For 15000/1001 the third
  // character is 1, so at 24000 it follows pattern P1.
  const char* rules;
};
// The position of a rate selects the column in each rules string, so adding or moving one means
// editing all the rows below.
constexpr INT kSamplingRates[] = {16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
constexpr RuleRow kRuleRows[] = {
    {12000, 1001, "FFFCFFFF"}, {12, 1, "CFFFFFFF"}, {15000, 1001, "--12FCF3"},  {15, 1, "FFFCFFFF"},
    {24000, 1001, "---FFFFF"}, {24, 1, "F-FCCFFF"}, {30000, 1001, "--F4F5F6"},  {30, 1, "---FFFFF"},
    {60000, 1001, "--7FFFF8"}, {60, 1, "---CFFFF"}, {120000, 1001, "--CFF9FF"}, {120, 1, "---FCFFF"},
};

TEST(SampleCalc, EveryCommonPairFollowsItsRuleOverALongRun) {
  // A multiple of 15, so the run ends on a whole number of pattern periods.
  constexpr int kFrames = 30000;
  for (const auto& row : kRuleRows) {
    for (std::size_t column = 0; column < std::size(kSamplingRates); ++column) {
      const char rule = row.rules[column];
      const INT s = kSamplingRates[column];
      SCOPED_TRACE(std::to_string(row.numerator) + "/" + std::to_string(row.denominator) + " at " + std::to_string(s) +
                   " rule " + rule);
      auto calc = MakeCalc(s, row.numerator, row.denominator);
      INT64 running = 0;
      for (int n = 0; n < kFrames; ++n) {
        const INT64 count = calc->NextFrameSampleCount();
        if (rule == 'F') {
          // A frame's count is the difference of two rounded totals, so rounding errors never pile
          // up. At 44100 and 30000/1001 the share is 1471.47 and the totals are 1471, 2942 and
          // 4414, giving counts of 1471, 1471 and 1472. ASSERT ends the test at the first mismatch
          // instead of reporting thousands.
          ASSERT_EQ(count, ExactFloor(n + 1, s, row.numerator, row.denominator) -
                               ExactFloor(n, s, row.numerator, row.denominator));
        } else if (rule == 'C') {
          ASSERT_EQ(count, ExactCeiling(n + 1, s, row.numerator, row.denominator) -
                               ExactCeiling(n, s, row.numerator, row.denominator));
        }
        running += count;
        // Frames 0 to n have been counted by now, so the matching total is the one before frame n
        // + 1.
        const INT64 total = calc->SamplesBeforeFrame(n + 1);
        if (rule == '-') {
          // The general rule's extra samples may sit one frame off the
          // exact share; its total is the exact floor.
          ASSERT_EQ(total, ExactFloor(n + 1, s, row.numerator, row.denominator));
          ASSERT_LE(std::abs(running - total), 1);
        } else {
          ASSERT_EQ(total, running) << "frame " << n;
        }
        // Every pattern adds up to the exact share over its period.
        if (std::isdigit(rule) && (n + 1) % 15 == 0) {
          ASSERT_EQ(total, ExactFloor(n + 1, s, row.numerator, row.denominator));
        }
      }
    }
  }
}

// SamplesBeforeFrame is exact where the running sum of doubles would drift,
// up to the largest frame number.
TEST(SampleCalc, SamplesBeforeFrameIsTheExactFloorForFarFrames) {
  struct Pair {
    INT numerator;
    INT denominator;
    INT samplesPerSec;
  };
  // The last two pairs push totals past 2^53, about 9.0e15, where a double can no longer hold
  // every whole number. At 2000000000 samples per second the largest frame gives about 7.2e16.
  const Pair pairs[] = {{30000, 1001, 44100}, {30000, 1001, 192000},     {24000, 1001, 22050},
                        {12, 1, 8000},        {60000, 1001, 2000000000}, {1, 1, 2147483647}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p.numerator) + " at " + std::to_string(p.samplesPerSec));
    auto calc = MakeCalc(p.samplesPerSec, p.numerator, p.denominator);
    for (INT n : {1, 999, 1001, 30000, 1234567, 65536 * 1024, 2147483647}) {
      EXPECT_EQ(calc->SamplesBeforeFrame(n), ExactFloor(n, p.samplesPerSec, p.numerator, p.denominator))
          << "frame " << n;
    }
  }
}

TEST(SampleCalc, SamplesBeforeFrameLeavesTheCounterAndIsZeroUpToFrameZero) {
  auto calc = MakeCalc(24000, 60000, 1001);
  calc->NextFrameSampleCount();
  EXPECT_EQ(calc->SamplesBeforeFrame(0), 0);
  EXPECT_EQ(calc->SamplesBeforeFrame(-5), 0);
  // This pair repeats 401, 401, 400, 400, 400, which is 2002 per five frames, and 20 such periods
  // make 40040. The next calls must still return the second and third counts, as if no total had
  // been asked for.
  EXPECT_EQ(calc->SamplesBeforeFrame(100), 40040);
  EXPECT_EQ(calc->NextFrameSampleCount(), 401u);
  EXPECT_EQ(calc->NextFrameSampleCount(), 400u);
}

TEST(SampleCalc, RefusesFrameRatesOutsideItsTable) {
  struct Rate {
    INT numerator;
    INT denominator;
  };
  // The pair itself must match, not its value: 30/2 equals 15 and 30000/1000 equals 30, yet both
  // are refused although 15/1 and 30/1 are known. 0/0 is refused too, while 0/1 is accepted above.
  for (const Rate rate :
       {Rate{25000, 1001}, Rate{30, 2}, Rate{30000, 1000}, Rate{-30, 1}, Rate{0, 0}, Rate{30000, -1001}}) {
    SCOPED_TRACE(std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator));
    // A new logger for each rate, so a message found below cannot stem from an earlier one.
    auto logger = RecordingLogger::Create();
    IRovaSampleCalc* calc = nullptr;
    EXPECT_EQ(
        CreateRovaSampleCalc(&calc, 48000, RovaMakePair(UINT(rate.numerator), UINT(rate.denominator)), logger.Get()),
        ROVA_E_UNKNOWN_FRAME_RATE);
    EXPECT_EQ(calc, nullptr);
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"Unknown FrameRate"));
  }
}

}  // namespace
