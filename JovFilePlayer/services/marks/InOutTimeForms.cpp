/*
 * Converts frames to and from 27 MHz ticks in 128-bit integers, narrowing to 64 bits as the last
 * step. The constructor turns the record start into a whole frame once; the record-start forms
 * then shift by that frame, which stays 0 without a rate.
 */
#include "JovFilePlayer/services/marks/InOutTimeForms.h"

#include <limits>

namespace {

__extension__ using Wide = __int128;

constexpr Wide kTicksPerSecond = 27000000;

// Integer division cuts toward zero, so an inexact negative quotient needs one less: -7 / 2 gives
// -3, then -4.
Wide FloorDiv(Wide value, Wide divisor) {
  const Wide quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

Wide CeilDiv(Wide value, Wide divisor) {
  const Wide quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) == (divisor < 0)) ? quotient + 1 : quotient;
}

std::optional<INT64> Narrow(Wide value) {
  if (value < std::numeric_limits<INT64>::min() || value > std::numeric_limits<INT64>::max()) return std::nullopt;
  return static_cast<INT64>(value);
}

}  // namespace

InOutTimeForms::InOutTimeForms(INT rateNum, INT rateDen, INT64 recordStart27MHz) : num_(rateNum), den_(rateDen) {
  if (HasRate())
    recordStartFrame_ = static_cast<INT64>(FloorDiv(Wide{recordStart27MHz} * num_, Wide{den_} * kTicksPerSecond));
}

std::optional<INT64> InOutTimeForms::FrameTo27MHz(INT64 frame) const {
  if (!HasRate()) return std::nullopt;
  // At 7 frames a second, frame 1 is 3857142.86 ticks and is written as 3857143, which
  // FrameOf27MHz reads as 1; rounded down, it would read as 0.
  return Narrow(CeilDiv(Wide{frame} * kTicksPerSecond * den_, num_));
}

std::optional<INT64> InOutTimeForms::FrameFromRecordStart(INT64 frame) const {
  return Narrow(Wide{frame} + recordStartFrame_);
}

std::optional<INT64> InOutTimeForms::FrameTo27MHzFromRecordStart(INT64 frame) const {
  const auto fromStart = FrameFromRecordStart(frame);
  if (!fromStart) return std::nullopt;
  return FrameTo27MHz(*fromStart);
}

std::optional<INT64> InOutTimeForms::FrameOf27MHz(INT64 ticks) const {
  if (!HasRate()) return std::nullopt;
  // Truncating toward zero, as the 27 MHz forms were always read.
  return Narrow(Wide{ticks} * num_ / (Wide{den_} * kTicksPerSecond));
}

std::optional<INT64> InOutTimeForms::FrameOf27MHzFromRecordStart(INT64 ticks) const {
  if (!HasRate()) return std::nullopt;
  return Narrow(CeilDiv(Wide{ticks} * num_, Wide{den_} * kTicksPerSecond) - recordStartFrame_);
}

std::optional<INT64> InOutTimeForms::FrameOfFrameFromRecordStart(INT64 frame) const {
  return Narrow(Wide{frame} - recordStartFrame_);
}
