#include "RovaTool/audio/CRovaSamplingRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/com/Boundary.h"

namespace {

// A sample of any width as a double and back; 24-bit samples are handled in
// the high 24 bits of a 32-bit value.
double ReadSample(const BYTE* sample, INT bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
      return sample[0];
    case 2: {
      std::int16_t value;
      std::memcpy(&value, sample, sizeof value);
      return value;
    }
    case 3:
      return static_cast<std::int32_t>(UINT{sample[0]} << 8 | UINT{sample[1]} << 16 | UINT{sample[2]} << 24);
    default: {
      float value;
      std::memcpy(&value, sample, sizeof value);
      return value;
    }
  }
}

double RoundHalfAway(double value) { return value < 0 ? value - 0.5 : value + 0.5; }

void WriteSample(double value, BYTE* sample, INT bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
      sample[0] = static_cast<BYTE>(std::clamp(std::trunc(RoundHalfAway(value)), 0.0, 255.0));
      break;
    case 2: {
      const auto word = static_cast<std::int16_t>(std::clamp(std::trunc(RoundHalfAway(value)), -32768.0, 32767.0));
      std::memcpy(sample, &word, sizeof word);
      break;
    }
    case 3: {
      constexpr double low = std::numeric_limits<std::int32_t>::min();
      constexpr double high = std::numeric_limits<std::int32_t>::max();
      const auto high24 = static_cast<std::int32_t>(std::clamp(std::trunc(RoundHalfAway(value)), low, high)) >> 8;
      sample[0] = static_cast<BYTE>(high24);
      sample[1] = static_cast<BYTE>(high24 >> 8);
      sample[2] = static_cast<BYTE>(high24 >> 16);
      break;
    }
    default: {
      constexpr double limit = std::numeric_limits<float>::max();
      const auto single = static_cast<float>(std::clamp(value, -limit, limit));
      std::memcpy(sample, &single, sizeof single);
    }
  }
}

// The cubic through y0..y3 at positions 0..3, evaluated at x, whose inner
// curvatures are half the second differences and whose end ones are 0. A
// point that x hits (within the precision of a double) is returned as it
// is, so the block's first and last samples come out unchanged.
double Spline(const double y[4], double x) {
  constexpr double kHit = 0x1p-52;
  for (int k = 0; k <= 3 && x > k - kHit; ++k) {
    if (std::fabs(x - k) < kHit) return y[k];
  }
  const double m[4] = {0.0, 0.5 * ((y[2] - y[1]) - (y[1] - y[0])), 0.5 * ((y[3] - y[2]) - (y[2] - y[1])), 0.0};
  const int j = std::clamp(static_cast<int>(std::ceil(x)), 1, 3);
  const double a = j - x;
  const double b = x - (j - 1);
  return m[j - 1] / 6 * a * a * a + m[j] / 6 * b * b * b + (y[j - 1] - m[j - 1] / 6) * a + (y[j] - m[j] / 6) * b;
}

}  // namespace

HRESULT CRovaSamplingRateConverter::Create(IRovaSamplingRateConverter** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaSamplingRateConverter>(out, platform::NoInit{}, logger);
}

CRovaSamplingRateConverter::CRovaSamplingRateConverter(IRovaLogger* logger) : logger_(logger) {}

void CRovaSamplingRateConverter::Reset() noexcept {
  std::vector<BYTE>().swap(history_);
  channels_ = 0;
  bytesPerSample_ = 0;
}

HRESULT CRovaSamplingRateConverter::Convert(const void* source, INT channels, INT bytesPerSample, INT sourceFrames,
                                            void* destination, INT destinationFrames) noexcept {
  if (sourceFrames < 4 || channels <= 0 || destinationFrames < 0) return E_INVALIDARG;
  if (!source || (!destination && destinationFrames > 0)) return E_POINTER;
  return platform::GuardResult([&] {
    const auto* from = static_cast<const BYTE*>(source);
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bytesPerSample);
    const bool joined = channels == channels_ && bytesPerSample == bytesPerSample_;
    if (joined)
      std::memcpy(history_.data() + 4 * frameBytes, from, 4 * frameBytes);
    else
      Reset();
    if (bytesPerSample < 1 || bytesPerSample > 4) return E_NOTIMPL;

    // Allocated before any output is written, so a refusal changes nothing.
    if (history_.empty()) history_.resize(kHistoryFrames * frameBytes);
    channels_ = channels;
    bytesPerSample_ = bytesPerSample;
    auto* to = static_cast<BYTE*>(destination);
    if (destinationFrames == sourceFrames)
      std::memcpy(to, from, static_cast<std::size_t>(sourceFrames) * frameBytes);
    else if (destinationFrames == 1)
      std::memcpy(to, from, frameBytes);
    else
      Resample(from, sourceFrames, to, destinationFrames, joined);

    std::memcpy(history_.data(), from + static_cast<std::size_t>(sourceFrames - 4) * frameBytes, 4 * frameBytes);
    return S_OK;
  });
}

// Output frame i lies at source position i * (n - 1) / (m - 1), so the
// first and last outputs fall on the first and last source frames. Before
// source frame 1 the curve runs through the previous block's last frame
// when the blocks are joined.
void CRovaSamplingRateConverter::Resample(const BYTE* source, INT sourceFrames, BYTE* destination,
                                          INT destinationFrames, bool joined) const {
  const std::size_t frameBytes = static_cast<std::size_t>(channels_) * static_cast<std::size_t>(bytesPerSample_);
  auto sourceFrame = [&](INT64 k) { return source + static_cast<std::size_t>(k) * frameBytes; };
  for (INT i = 0; i < destinationFrames; ++i) {
    const double position = static_cast<double>(i) * (sourceFrames - 1) / (destinationFrames - 1);
    const BYTE* points[4];
    double x;
    INT64 first = static_cast<INT64>(position) - 1;
    if (first < 0 && joined) {
      for (int k = 0; k < 4; ++k) points[k] = history_.data() + static_cast<std::size_t>(3 + k) * frameBytes;
      x = position + 1;
    } else {
      first = std::clamp<INT64>(first, 0, sourceFrames - 4);
      for (int k = 0; k < 4; ++k) points[k] = sourceFrame(first + k);
      x = position - static_cast<double>(first);
    }
    InterpolateFrame(points, x, destination + static_cast<std::size_t>(i) * frameBytes);
  }
}

void CRovaSamplingRateConverter::InterpolateFrame(const BYTE* const points[4], double x, BYTE* destination) const {
  for (INT channel = 0; channel < channels_; ++channel) {
    const std::size_t offset = static_cast<std::size_t>(channel) * static_cast<std::size_t>(bytesPerSample_);
    double y[4];
    for (int k = 0; k < 4; ++k) y[k] = ReadSample(points[k] + offset, bytesPerSample_);
    WriteSample(Spline(y, x), destination + offset, bytesPerSample_);
  }
}

PLATFORM_EXPORT HRESULT CreateRovaSamplingRateConverter(IRovaSamplingRateConverter** out, IRovaLogger* logger) {
  return CRovaSamplingRateConverter::Create(out, logger);
}
