/*
 * Works out resampling taps in 64-bit integers and narrows them to 16 bits at the end.
 * MakeCubicFilter runs the steps in a fixed order: CubicTaps samples the kernel, DropNearZeroTaps
 * trims it and finds the common width, the result is cut or padded to the aligned width, FoldEnds
 * moves outlying taps inside, and a last loop normalises. Until FoldEnds has run, a first sample
 * may be negative or a tap may lie beyond the input, so the intermediate filters must not be
 * applied to samples.
 */
#include "platform/codecsdk/engine/UccScaleFilter.h"

#include <algorithm>
#include <cstdlib>

namespace platform::codecsdk {

namespace {

constexpr int kCubicReach = 4;  // input samples a cubic spans at unit scale
constexpr std::int64_t kStep = std::int64_t{1} << 16;
// libswscale's cubic parameters in 1/2^24.
constexpr std::int64_t kB = 0;
constexpr std::int64_t kC = std::int64_t{6} * (std::int64_t{1} << 24) / 10;
constexpr std::int64_t kOne30 = std::int64_t{1} << 30;
constexpr std::int64_t kOne24 = std::int64_t{1} << 24;
// Taps whose weights together stay under this share of the unit are dropped.
constexpr double kReduceCutOff = 0.002;

// Zero gives 0, which an upscale relies on: inputLength / outputLength is then 0.
int Log2(unsigned value) {
  int bits = 0;
  while (value >>= 1) ++bits;
  return bits;
}

// The cubic at distance d (2^30 a sample), in 2^54 units.
std::int64_t Cubic(std::int64_t d) {
  // The cubic ends two samples out. Its peak, at d = 0, is 6 * 2^54; the factor of 6 goes when
  // MakeCubicFilter normalises.
  if (d >= std::int64_t{1} << 31) return 0;
  const std::int64_t dd = (d * d) >> 30;
  const std::int64_t ddd = (dd * d) >> 30;
  if (d < kOne30)
    return (12 * kOne24 - 9 * kB - 6 * kC) * ddd + (-18 * kOne24 + 12 * kB + 6 * kC) * dd +
           (6 * kOne24 - 2 * kB) * kOne30;
  return (-kB - 6 * kC) * ddd + (6 * kB + 30 * kC) * dd + (-12 * kB - 48 * kC) * d + (8 * kB + 24 * kC) * kOne30;
}

struct WideFilter {
  int size;
  std::vector<int> first;
  std::vector<std::int64_t> weights;

  std::int64_t* Of(int output) { return weights.data() + std::ptrdiff_t{output} * size; }
};

WideFilter CubicTaps(int inputLength, int outputLength, std::int64_t fone) {
  const std::int64_t increment = ((std::int64_t{inputLength} << 16) + (outputLength >> 1)) / std::int64_t{outputLength};
  WideFilter filter;
  // A step this close to one sample counts as no scaling: 10000 to 10001 gives 65529, 7 short of
  // 65536, so output i takes input i. FoldEnds brings the last output back to input 9999.
  if (std::llabs(increment - kStep) < 10) {
    filter.size = 1;
    filter.first.resize(static_cast<std::size_t>(outputLength));
    filter.weights.assign(static_cast<std::size_t>(outputLength), fone);
    for (int i = 0; i < outputLength; ++i) filter.first[static_cast<std::size_t>(i)] = i;
    return filter;
  }
  const bool down = increment > kStep;
  // 1920 to 1280 takes 1 + 7680 / 1280 = 7 taps; an upscale takes 5.
  int size = down ? 1 + (kCubicReach * inputLength + outputLength - 1) / outputLength : 1 + kCubicReach;
  size = std::max(std::min(size, inputLength - 2), 1);
  filter.size = size;
  filter.first.resize(static_cast<std::size_t>(outputLength));
  filter.weights.resize(static_cast<std::size_t>(outputLength) * static_cast<std::size_t>(size));
  // Input and output samples both have their centres half a sample in from
  // the edge, in their own plane's samples: libswscale's default placing of
  // luma and of 4:2:0 chroma alike.
  std::int64_t centre = increment - kStep;
  for (int i = 0; i < outputLength; ++i) {
    // centre counts 2^17 to a sample. From 1920 to 1280 the increment is 98304, so output 0 is
    // centred on 32768 / 131072 = sample 0.25 and its 7 taps start at sample -2.
    std::int64_t sample = (centre - (size - 2) * kStep) / (kStep * 2);
    filter.first[static_cast<std::size_t>(i)] = static_cast<int>(sample);
    std::int64_t* weights = filter.Of(i);
    for (int j = 0; j < size; ++j, ++sample) {
      std::int64_t d = std::llabs(sample * (kStep * 2) - centre) << 13;
      // Shrinking the distance by the ratio stretches the cubic over the wider span of a
      // downscale.
      if (down) d = d * outputLength / inputLength;
      weights[j] = Cubic(d) / ((std::int64_t{1} << 54) / fone);
    }
    centre += 2 * increment;
  }
  return filter;
}

// Drops near-zero taps at the left of each output (moving its first sample
// on) and returns the taps the widest output still needs.
int DropNearZeroTaps(WideFilter& filter, std::int64_t fone) {
  const int size = filter.size;
  const auto outputs = static_cast<int>(filter.first.size());
  const auto cutOff = static_cast<double>(fone) * kReduceCutOff;
  int needed = 0;
  // Right to left, because the order check below compares with the next output's first sample,
  // which must be settled by then.
  for (int i = outputs - 1; i >= 0; --i) {
    std::int64_t* weights = filter.Of(i);
    int& first = filter.first[static_cast<std::size_t>(i)];
    std::int64_t dropped = 0;
    for (int j = 0; j < size; ++j) {
      dropped += std::llabs(weights[0]);
      if (static_cast<double>(dropped) > cutOff) break;
      // Outputs' first samples must not go backwards.
      if (i < outputs - 1 && first >= filter.first[static_cast<std::size_t>(i) + 1]) break;
      std::copy(weights + 1, weights + size, weights);
      weights[size - 1] = 0;
      ++first;
    }
    int kept = size;
    dropped = 0;
    // Taps at the right are merely counted here; the copy in MakeCubicFilter cuts them off.
    for (int j = size - 1; j > 0; --j) {
      dropped += std::llabs(weights[j]);
      if (static_cast<double>(dropped) > cutOff) break;
      --kept;
    }
    needed = std::max(needed, kept);
  }
  return needed;
}

// Taps before the first input sample or beyond the last are folded onto it.
void FoldEnds(WideFilter& filter, int inputLength) {
  const int size = filter.size;
  for (std::size_t i = 0; i < filter.first.size(); ++i) {
    std::int64_t* weights = filter.Of(static_cast<int>(i));
    int& first = filter.first[i];
    if (first < 0) {
      // Upwards, so that a tap lands in a place already emptied. With first = -2, taps 1 and 2
      // join tap 0 and tap 3 becomes tap 1.
      for (int j = 1; j < size; ++j) {
        const int to = std::max(j + first, 0);
        weights[to] += weights[j];
        weights[j] = 0;
      }
      first = 0;
    }
    if (first + size > inputLength) {
      // With 10 inputs, size 4 and first 8, shift is 2: the two taps beyond are summed, the others
      // move up two places, first becomes 6 and the sum joins the last tap, on sample 9.
      const int shift = first + std::min(size - inputLength, 0);
      std::int64_t beyond = 0;
      for (int j = size - 1; j >= 0; --j)
        if (first + j >= inputLength) {
          beyond += weights[j];
          weights[j] = 0;
        }
      for (int j = size - 1; j >= 0; --j) weights[j] = j < shift ? 0 : weights[j - shift];
      first -= shift;
      weights[inputLength - 1 - first] += beyond;
    }
  }
}

}  // namespace

ScaleFilter MakeCubicFilter(int inputLength, int outputLength, int unit, int alignment) {
  // A downscale by n has about n times the taps, so the weights give up a bit per doubling, up to
  // 8, to keep their sums in 64 bits.
  const std::int64_t fone = std::int64_t{1}
                            << (54 - std::min(Log2(static_cast<unsigned>(inputLength / outputLength)), 8));
  WideFilter wide = CubicTaps(inputLength, outputLength, fone);
  const int needed = DropNearZeroTaps(wide, fone);
  if (needed == 1 && alignment == 2) alignment = 1;
  const int size = (needed + alignment - 1) / alignment * alignment;

  // Cuts the taps nobody needs or pads with zeros. Folding comes after, since padding can reach
  // beyond the end too.
  WideFilter cut{size, wide.first, std::vector<std::int64_t>(wide.first.size() * static_cast<std::size_t>(size))};
  for (std::size_t i = 0; i < wide.first.size(); ++i)
    for (int j = 0; j < std::min(size, wide.size); ++j)
      cut.Of(static_cast<int>(i))[j] = wide.Of(static_cast<int>(i))[j];
  FoldEnds(cut, inputLength);

  ScaleFilter filter{size, cut.first, std::vector<std::int16_t>(cut.weights.size())};
  for (std::size_t i = 0; i < cut.first.size(); ++i) {
    const std::int64_t* weights = cut.Of(static_cast<int>(i));
    std::int64_t sum = 0;
    for (int j = 0; j < size; ++j) sum += weights[j];
    sum = std::max<std::int64_t>((sum + unit / 2) / unit, 1);
    std::int64_t error = 0;
    // Three equal weights to a unit of 4096 are 1365.33 each: carrying the error gives 1365, 1366,
    // 1365, where plain rounding would sum to 4095.
    for (int j = 0; j < size; ++j) {
      const std::int64_t value = weights[j] + error;
      const std::int64_t rounded = value >= 0 ? (value + sum / 2) / sum : -((-value + sum / 2) / sum);
      filter.weights[i * static_cast<std::size_t>(size) + static_cast<std::size_t>(j)] =
          static_cast<std::int16_t>(rounded);
      error = value - rounded * sum;
    }
  }
  return filter;
}

}  // namespace platform::codecsdk
