#include "JovExEncode/encodesource/SourceRange.h"

#include <algorithm>
#include <limits>

#include "common/log/UrlForLog.h"

namespace {

// Clamps frame into 0..total; true when it had to.
[[nodiscard]] bool ClampFrame(INT64& frame, INT64 total) {
  const INT64 clamped = std::clamp<INT64>(frame, 0, total);
  const bool changed = clamped != frame;
  frame = clamped;
  return changed;
}

// a × b / c / d without overflow of the product; the result saturates.
INT64 Scale(INT64 a, INT64 b, INT64 c, INT64 d) {
  // Both divisions truncate, so c and d must not be 0. One second at 30000/1001 is 27000000 ×
  // 30000 / 1001 = 809190809, then / 27000000 = frame 29.
  const __int128 value = static_cast<__int128>(a) * b / c / d;
  return static_cast<INT64>(
      std::clamp<__int128>(value, std::numeric_limits<INT64>::min(), std::numeric_limits<INT64>::max()));
}

struct Rate {
  INT64 numerator;
  INT64 denominator;
  INT64 At(INT64 ticks) const { return Scale(ticks, numerator, denominator, kEncodeTicksPerSecond); }
};

}  // namespace

INT FrameAtTicks(INT64 ticks, INT64 numerator, INT64 denominator) {
  if (numerator < 1 || denominator < 1) return 0;
  const INT64 frame = Rate{numerator, denominator}.At(ticks);
  return static_cast<INT>(std::clamp<INT64>(frame, 0, std::numeric_limits<INT>::max()));
}

void SetSourceFrameRange(_SOURCE_INFO& source, IRovaVideoInfo* format, INT totalFrames, ITeskLogger* logger) {
  const UINT64 pair = format->GetFrameRate();
  const Rate rate{RovaPairFirst(pair), RovaPairSecond(pair)};
  // A negative count becomes 0, because std::clamp needs a lower bound no greater than the upper
  // one.
  const INT64 total = std::max(totalFrames, 0);
  // A format without a rate cannot place IN/OUT: the whole file is read.
  const bool timed = rate.numerator > 0 && rate.denominator > 0;

  INT64 inFrame = 0, outFrame = total;
  if (source.in == -1)
    source.in = 0;
  else if (timed)
    inFrame = rate.At(source.in);
  if (source.out == -1) {
    // 300 frames at 30000/1001 give 8100000000 × 1001 / 30000 = 270270000 ticks. Without a rate
    // OUT stays -1.
    if (timed) source.out = Scale(total * kEncodeTicksPerSecond, rate.denominator, rate.numerator, 1);
  } else if (timed) {
    outFrame = rate.At(source.out);
  }
  // Both clamps run before the test; inside the || the second would be skipped once the first had
  // changed its value.
  const bool inClamped = ClampFrame(inFrame, total);
  const bool outClamped = ClampFrame(outFrame, total);
  if ((inClamped || outClamped) && logger)
    logger->WarnLog(L"source video bad range : %s", PathForLog(source.path.c_str()).c_str());
  source.inFrame = static_cast<INT>(inFrame);
  source.outFrame = static_cast<INT>(outFrame);

  for (const auto& composite : source.composites) {
    // Overlays get frames only; their own ticks stay unset where they were.
    INT64 first = composite->in == -1 || !timed ? 0 : rate.At(composite->in);
    INT64 last = composite->out == -1 || !timed ? total : rate.At(composite->out);
    const bool firstClamped = ClampFrame(first, total);
    const bool lastClamped = ClampFrame(last, total);
    if ((firstClamped || lastClamped) && logger)
      logger->WarnLog(L"composition bad range : %s", composite->path.c_str());
    composite->inFrame = static_cast<INT>(first);
    composite->outFrame = static_cast<INT>(last);
  }
}

void SetSourceSampleRange(_SOURCE_INFO& source, IRovaAudioInfo* format, INT64 length) {
  const INT64 samplesPerSec = format->GetSamplesPerSec();
  const INT64 total = std::max<INT64>(length, 0);
  INT64 first = 0, last = total;
  if (source.in == -1)
    source.in = 0;
  else
    first = Scale(samplesPerSec, source.in, kEncodeTicksPerSecond, 1);
  if (source.out == -1) {
    // The check avoids a division by a rate of 0. At 48000 Hz, 24000 samples become 13500000
    // ticks.
    if (samplesPerSec > 0) source.out = Scale(total, kEncodeTicksPerSecond, samplesPerSec, 1);
  } else {
    last = Scale(samplesPerSec, source.out, kEncodeTicksPerSecond, 1);
  }
  source.audioInSample = std::clamp<INT64>(first, 0, total);
  source.audioOutSample = std::clamp<INT64>(last, 0, total);
}

INT64 SourcesOutputLength(const EncodeSourceList& sources, INT speed) {
  if (speed < 1) return 0;
  INT64 ticks = 0;
  for (const auto& source : sources) {
    if (source->in < 0 || source->out < 0) return 0;
    ticks += std::max<INT64>(source->out - source->in, 0);
  }
  return Scale(ticks, 100, speed, 1);
}
