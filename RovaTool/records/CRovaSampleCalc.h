#pragma once

#include <span>

#include "RovaSampleCalc.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

class CRovaSampleCalc final : public platform::ComObject<IRovaSampleCalc> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaSampleCalc** out, INT samplesPerSec, UINT64 frameRate, IRovaLogger* logger);

  CRovaSampleCalc(INT samplesPerSec, IRovaLogger* logger);

  UINT NextFrameSampleCount() noexcept override;
  void ResetCounter() noexcept override;
  INT64 SamplesBeforeFrame(INT n) noexcept override;

 private:
  // F floor of the exact share, C its ceiling, D the whole samples per
  // second over the whole rate, G the general rule, Pattern a fixed table.
  enum class Rule { Floor, Ceiling, Divide, General, Pattern };

  [[nodiscard]] HRESULT Initialise(UINT64 frameRate);
  void ChooseRule();
  INT64 RuleCount(INT64 n) const noexcept;
  INT64 RuleSamplesBefore(INT64 n) const noexcept;
  INT64 GeneralCount(INT64 n) const noexcept;
  // The floor and the ceiling of n times the exact samples per frame.
  INT64 FloorOfShares(INT64 n) const noexcept;
  INT64 CeilingOfShares(INT64 n) const noexcept;
  __int128 SampleTicks(INT64 n) const noexcept;

  CRovaLog log_;
  const INT samplesPerSec_;
  INT64 counter_ = 0;
  // Frames per second in thousandths (29970 for 30000/1001); -1 unknown.
  INT64 rateCode_ = -1;
  INT64 integerRate_ = 0;
  // The exact frame rate, numerator over denominator.
  INT64 rateNumerator_ = 0;
  INT64 rateDenominator_ = 1;
  Rule rule_ = Rule::General;
  std::span<const UINT> pattern_;
};
