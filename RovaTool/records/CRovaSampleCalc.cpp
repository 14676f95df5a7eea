#include "RovaTool/records/CRovaSampleCalc.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "RovaVideoInfo.h"

namespace {

// Fixed counts over one period, for pairs whose extra samples the floor or
// ceiling of the exact share would place differently.
constexpr UINT k1600Then1602[] = {1600, 1602, 1602, 1602, 1602};
// Seven of 2136 and eight of 2135 make 32032 samples in 15 frames, which is exactly 15 times 32000
// * 1001 / 15000.
constexpr UINT k2136Then2135[] = {2136, 2136, 2136, 2136, 2136, 2136, 2136, 2135,
                                  2135, 2135, 2135, 2135, 2135, 2135, 2135};
constexpr UINT k6408Then6406[] = {6408, 6406, 6406, 6406, 6406};
// The two short frames sit at positions 0 and 7. The sum is 2 * 1066 + 13 * 1068 = 16016, the
// exact total for 15 frames of 32000 Hz at 30000/1001.
constexpr UINT k1066At0And7[] = {1066, 1068, 1068, 1068, 1068, 1068, 1068, 1066,
                                 1068, 1068, 1068, 1068, 1068, 1068, 1068};
constexpr UINT k3200Then3204[] = {3200, 3204, 3204, 3204, 3204};
constexpr UINT k401Then400[] = {401, 401, 400, 400, 400};

// Several digits share a table because their exact share is the same: 48000 Hz at 29.97, 24000 Hz
// at 14.985 and 96000 Hz at 59.94 all come to 1601.6 samples per frame. Digits 7 and 9 reach the
// default.
std::span<const UINT> PatternOf(char code) {
  switch (code) {
    case '1':
    case '5':
    case '8':
      return k1600Then1602;
    case '2':
      return k2136Then2135;
    case '3':
      return k6408Then6406;
    case '4':
      return k1066At0And7;
    case '6':
      return k3200Then3204;
    default:
      return k401Then400;
  }
}

// The rule of each common pair: F floor, C ceiling, - the general rule, a
// digit one of the fixed patterns above.
constexpr INT kSamplingRateColumns[] = {16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};
// One character per entry of kSamplingRateColumns, in the same order; the extra one holds the
// string's terminating null. A new sampling rate needs a new character in every row.
struct RuleRow {
  INT64 rateCode;
  char rules[std::size(kSamplingRateColumns) + 1];
};
// Row 29970 at 48000 Hz, the column with index 5, reads '5' and so selects the 1600 then 1602
// pattern.
constexpr RuleRow kRuleTable[] = {
    {11988, "FFFCFFFF"}, {12000, "CFFFFFFF"}, {14985, "--12FCF3"},  {15000, "FFFCFFFF"},
    {23976, "---FFFFF"}, {24000, "F-FCCFFF"}, {29970, "--F4F5F6"},  {30000, "---FFFFF"},
    {59940, "--7FFFF8"}, {60000, "---CFFFF"}, {119880, "--CFF9FF"}, {120000, "---FCFFF"},
};

// Numerators accepted over a denominator of 1001.
constexpr INT kDropFrameNumerators[] = {12000, 15000, 24000, 30000, 60000, 120000};

// C++ division truncates toward zero, so a negative inexact quotient has to go down by one: -7 / 2
// gives -3 and becomes -4.
INT64 FloorDivide(__int128 numerator, INT64 denominator) {
  __int128 quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return static_cast<INT64>(quotient);
}

// Negating before and after turns the floor into a ceiling: 7 over 2 becomes -7 over 2, floor -4,
// result 4.
INT64 CeilDivide(__int128 numerator, INT64 denominator) { return -FloorDivide(-numerator, denominator); }

}  // namespace

HRESULT CRovaSampleCalc::Create(IRovaSampleCalc** out, INT samplesPerSec, UINT64 frameRate, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaSampleCalc>(
      out, [frameRate](CRovaSampleCalc& calc) { return calc.Initialise(frameRate); }, samplesPerSec, logger);
}

CRovaSampleCalc::CRovaSampleCalc(INT samplesPerSec, IRovaLogger* logger)
    : log_(logger), samplesPerSec_(samplesPerSec) {}

// Accepts whole rates, including 0, and the listed rates over 1001. The pair must be spelled that
// way: 30000/1000 is refused although it equals 30. The fields are set only after this check, and
// ChooseRule needs them.
HRESULT CRovaSampleCalc::Initialise(UINT64 frameRate) {
  const INT numerator = RovaPairFirst(frameRate);
  const INT denominator = RovaPairSecond(frameRate);
  const bool whole = denominator == 1 && numerator >= 0;
  const bool dropFrame =
      denominator == 1001 && std::ranges::find(kDropFrameNumerators, numerator) != std::end(kDropFrameNumerators);
  if (!whole && !dropFrame) {
    log_.Error(L"Unknown FrameRate");
    return ROVA_E_UNKNOWN_FRAME_RATE;
  }
  rateNumerator_ = numerator;
  rateDenominator_ = denominator;
  // Widened first because the product can pass the 32-bit range. The division truncates, so
  // 30000/1001 gives 29970, the form the rule table uses.
  rateCode_ = INT64{numerator} * 1000 / denominator;
  integerRate_ = numerator / denominator;
  ChooseRule();
  return S_OK;
}

void CRovaSampleCalc::ChooseRule() {
  // 25 and 50 divide the common sampling rates evenly, for example 44100 / 25 = 1764, so each
  // frame gets the same count.
  if (rateCode_ == 25000 || rateCode_ == 50000) {
    rule_ = Rule::Divide;
    return;
  }
  if (rateCode_ == 100000) {
    // 22050 / 100 is 220.5, so a constant count would lose half a sample per frame. The ceiling
    // rule alternates 221 and 220 instead.
    rule_ = samplesPerSec_ == 22050 ? Rule::Ceiling : Rule::Divide;
    return;
  }
  const auto row = std::ranges::find(kRuleTable, rateCode_, &RuleRow::rateCode);
  const auto column = std::ranges::find(kSamplingRateColumns, samplesPerSec_);
  // Leaves rule_ at its initial General value, as the '-' entries do.
  if (row == std::end(kRuleTable) || column == std::end(kSamplingRateColumns)) return;
  const char code = row->rules[column - std::begin(kSamplingRateColumns)];
  switch (code) {
    case 'F':
      rule_ = Rule::Floor;
      break;
    case 'C':
      rule_ = Rule::Ceiling;
      break;
    case '-':
      break;
    default:
      rule_ = Rule::Pattern;
      pattern_ = PatternOf(code);
  }
}

UINT CRovaSampleCalc::NextFrameSampleCount() noexcept {
  INT64 count = RuleCount(counter_);
  if (count == 0) count = GeneralCount(counter_);
  ++counter_;
  return static_cast<UINT>(count);
}

void CRovaSampleCalc::ResetCounter() noexcept { counter_ = 0; }

INT64 CRovaSampleCalc::SamplesBeforeFrame(INT n) noexcept {
  if (n <= 0) return 0;
  const INT64 total = RuleSamplesBefore(n);
  return total != 0 ? total : FloorOfShares(n);
}

INT64 CRovaSampleCalc::RuleCount(INT64 n) const noexcept {
  switch (rule_) {
    case Rule::Floor:
    case Rule::Ceiling:
      return RuleSamplesBefore(n + 1) - RuleSamplesBefore(n);
    case Rule::Divide:
      return samplesPerSec_ / integerRate_;
    case Rule::Pattern:
      return pattern_[static_cast<std::size_t>(n) % pattern_.size()];
    case Rule::General:
      break;
  }
  return GeneralCount(n);
}

INT64 CRovaSampleCalc::RuleSamplesBefore(INT64 n) const noexcept {
  switch (rule_) {
    case Rule::Floor:
      return FloorOfShares(n);
    case Rule::Ceiling:
      return CeilingOfShares(n);
    case Rule::Divide:
      return n * (samplesPerSec_ / integerRate_);
    case Rule::Pattern: {
      const auto period = static_cast<INT64>(pattern_.size());
      const INT64 perPeriod = std::accumulate(pattern_.begin(), pattern_.end(), INT64{0});
      const auto rest = pattern_.first(static_cast<std::size_t>(n % period));
      return n / period * perPeriod + std::accumulate(rest.begin(), rest.end(), INT64{0});
    }
    case Rule::General:
      break;
  }
  return FloorOfShares(n);
}

// The whole samples per frame, plus one where the running fraction, formed
// in double precision, passes a whole number. Rounding of the fraction can
// move an extra sample one frame away from where the exact share puts it.
INT64 CRovaSampleCalc::GeneralCount(INT64 n) const noexcept {
  if (rateNumerator_ == 0) return 0;
  const double share =
      static_cast<double>(INT64{samplesPerSec_} * rateDenominator_) / static_cast<double>(rateNumerator_);
  const auto whole = static_cast<INT>(share);
  const double fraction = share - whole;
  const bool extra = static_cast<INT64>(static_cast<double>(n) * fraction) !=
                     static_cast<INT64>(static_cast<double>(n + 1) * fraction);
  return INT64{whole} + (extra ? 1 : 0);
}

INT64 CRovaSampleCalc::FloorOfShares(INT64 n) const noexcept {
  if (rateNumerator_ == 0) return 0;
  return FloorDivide(SampleTicks(n), rateNumerator_);
}

INT64 CRovaSampleCalc::CeilingOfShares(INT64 n) const noexcept {
  if (rateNumerator_ == 0) return 0;
  return CeilDivide(SampleTicks(n), rateNumerator_);
}

// n frames times the share, scaled by the rate's numerator to stay whole.
__int128 CRovaSampleCalc::SampleTicks(INT64 n) const noexcept {
  return static_cast<__int128>(n) * samplesPerSec_ * rateDenominator_;
}

PLATFORM_EXPORT HRESULT CreateRovaSampleCalc(IRovaSampleCalc** out, INT samplesPerSec, UINT64 frameRate,
                                             IRovaLogger* logger) {
  return CRovaSampleCalc::Create(out, samplesPerSec, frameRate, logger);
}
