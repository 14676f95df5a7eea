/*
 * Converts between frame counts and time code labels, and between presented and stream frame
 * numbers. Time code arithmetic turns the start label into a plain frame count, adds the offset
 * and splits the sum into a label again, taking skipped drop-frame labels out first and putting
 * them back after. The two frame numberings differ by the ratio of the exact rate to the nominal
 * one, rounded to the nearest frame.
 */
#include "RovaReader/import/ImportTimecode.h"

namespace {

// Labels a drop-frame code skips at the start of a minute.
INT64 DroppedPerMinute(INT timeBase) {
  switch (timeBase) {
    case 30:
      return 2;
    case 60:
      return 4;
    case 120:
      return 8;
    default:
      return 0;
  }
}

// The rate is packed with its numerator in the low half and its denominator in the high half.
UINT Numerator(UINT64 rate) { return static_cast<UINT>(rate & 0xFFFFFFFFu); }
UINT Denominator(UINT64 rate) { return static_cast<UINT>(rate >> 32); }

}  // namespace

RovaTimeCode StartTimecodeOf(const platform::codecsdk::ImportTimecode& timecode) {
  return {timecode.dropFrame ? ROVA_TIMECODE_DROP_FRAME : 0u,
          timecode.timebase,
          timecode.hours,
          timecode.minutes,
          timecode.seconds,
          timecode.frames};
}

RovaTimeCode AddFramesToTimecode(const RovaTimeCode& start, INT64 frames) {
  const INT64 base = start.timeBase;
  if (base <= 0) return start;
  const INT64 dropped = start.flags & ROVA_TIMECODE_DROP_FRAME ? DroppedPerMinute(start.timeBase) : 0;
  const INT64 minutes = INT64{start.hours} * 60 + start.minutes;
  // Frames since 00:00:00:00, then the label of the frame n later.
  INT64 count = base * (minutes * 60 + start.seconds) + start.frames - dropped * (minutes - minutes / 10) + frames;
  if (dropped > 0) {
    const INT64 perMinute = base * 60 - dropped;
    const INT64 perTenMinutes = base * 600 - 9 * dropped;
    const INT64 tens = count / perTenMinutes;
    const INT64 rest = count % perTenMinutes;
    // At base 30, one frame after 00:00:59:29 gives count 1800; rest - 2 is 1798, one whole
    // perMinute, so 2 is added and 1802 splits into 00:01:00:02. The first minute of each ten
    // keeps its 2 labels, which is why dropped comes off rest before the division.
    count += 9 * dropped * tens + (rest > dropped ? dropped * ((rest - dropped) / perMinute) : 0);
  }
  RovaTimeCode result{};
  result.flags = dropped > 0 ? ROVA_TIMECODE_DROP_FRAME : 0;
  result.timeBase = start.timeBase;
  result.frames = static_cast<INT>(count % base);
  result.seconds = static_cast<INT>((count / base) % 60);
  result.minutes = static_cast<INT>((count / (base * 60)) % 60);
  result.hours = static_cast<INT>(count / (base * 3600));
  return result;
}

INT StreamFrameOfPresented(INT frame, UINT64 nominalRate, const RovaExactFrameRate& exact) {
  // At a nominal 60/1 and an exact 30000/1001, presented frame 60 is 29.97 stream pictures,
  // rounded to 30.
  if (exact.denominator == 0 || Numerator(nominalRate) == 0) return frame;
  return static_cast<INT>(static_cast<double>(exact.numerator) * frame * Denominator(nominalRate) /
                              static_cast<double>(exact.denominator) / Numerator(nominalRate) +
                          0.5);
}

INT PresentedFrameOfStream(INT frame, UINT64 nominalRate, const RovaExactFrameRate& exact) {
  if (exact.numerator == 0 || Denominator(nominalRate) == 0) return frame;
  return static_cast<INT>(static_cast<double>(exact.denominator) * frame * Numerator(nominalRate) /
                              static_cast<double>(exact.numerator) / Denominator(nominalRate) +
                          0.5);
}
