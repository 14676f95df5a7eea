/*
 * Splits a frame count into hours, minutes, seconds and frames by 64-bit integer division. The
 * rate is first rounded up to whole frames; the drop-frame branch needs a denominator of 1001, a
 * rate with a rule and the caller's wish, and other valid rates take the plain divisions at the
 * end.
 */
#include "JovFilePlayer/timeline/timecode/TimeCode.h"

namespace {

// Frames dropped at each minute but every tenth, and frames per ten minutes,
// of the drop-frame rates.
struct DropFrameRule {
  INT64 dropped;
  INT64 perTenMinutes;
};

bool DropFrameRuleOf(INT64 fps, DropFrameRule& rule) {
  switch (fps) {
    case 30:
      rule = {2, 17982};
      return true;
    case 60:
      rule = {4, 35964};
      return true;
    case 120:
      rule = {8, 71928};
      return true;
    default:
      return false;
  }
}

}  // namespace

void FrameToTimeCode(INT frame, INT numerator, INT denominator, BOOL dropFrameWanted, TIME_CODE* out) {
  if (!out) return;
  *out = TIME_CODE{};
  if (numerator <= 0 || denominator <= 0) return;

  // 64-bit throughout: a large rate times 3600 does not fit 32 bits.
  const INT64 fps = (INT64{numerator} + denominator - 1) / denominator;
  const INT64 f = frame;
  out->fps = static_cast<INT>(fps);

  DropFrameRule rule{};
  if (denominator == 1001 && dropFrameWanted && DropFrameRuleOf(fps, rule)) {
    // Within a ten-minute block, e is the minute and r the frame number inside it, dropped numbers
    // included. At 30000/1001 frame 1800 gives e = 1798 / 1798 = 1 and r = 2, so 00:01:00;02;
    // frame 1799 gives e = 0, so 00:00:59;29.
    const INT64 perMinute = rule.perTenMinutes / 10;
    const INT64 m = f % rule.perTenMinutes;
    const INT64 e = (m - rule.dropped) / perMinute;
    const INT64 r = m - perMinute * e;
    out->dropFrame = 1;
    out->hours = static_cast<INT>(f / rule.perTenMinutes / 6);
    out->minutes = static_cast<INT>(e + (f / rule.perTenMinutes) % 6 * 10);
    out->seconds = static_cast<INT>(r / fps);
    out->frames = static_cast<INT>(r % fps);
    return;
  }
  out->frames = static_cast<INT>(f % fps);
  out->seconds = static_cast<INT>(f / fps % 60);
  out->minutes = static_cast<INT>(f / (fps * 60) % 60);
  out->hours = static_cast<INT>(f / (fps * 3600));
}
