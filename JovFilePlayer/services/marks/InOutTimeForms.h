#pragma once
// The time forms of the in/out file: timeline frames beside 27 MHz ticks,
// both also counted from the record start. Written rounded up, read
// truncated, so a frame survives a save and a load at the same rate. The
// products of file values and rates need more than 64 bits, so all of it is
// exact 128-bit integer arithmetic; a result outside its type is refused
// (nullopt) instead of wrapping around.

#include <optional>

#include "platform/win/Types.h"

class InOutTimeForms {
 public:
  // A rate with a zero or negative term knows no ticks: only the frame forms
  // then convert, and the record start counts as frame 0.
  InOutTimeForms(INT rateNum, INT rateDen, INT64 recordStart27MHz);

  bool HasRate() const { return num_ > 0 && den_ > 0; }
  // The record start in frames, rounded down.
  INT64 RecordStartFrame() const { return recordStartFrame_; }

  std::optional<INT64> FrameTo27MHz(INT64 frame) const;
  std::optional<INT64> FrameFromRecordStart(INT64 frame) const;
  std::optional<INT64> FrameTo27MHzFromRecordStart(INT64 frame) const;

  std::optional<INT64> FrameOf27MHz(INT64 ticks) const;
  std::optional<INT64> FrameOf27MHzFromRecordStart(INT64 ticks) const;
  std::optional<INT64> FrameOfFrameFromRecordStart(INT64 frame) const;

 private:
  INT64 num_;
  INT64 den_;
  INT64 recordStartFrame_ = 0;
};
