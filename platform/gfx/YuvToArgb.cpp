#include "platform/gfx/YuvToArgb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ipp/WideVectorClones.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::gfx {
namespace {

// Samples are kept in 1/64 of an 8-bit level, weights in 1/16384, the
// colour weights in 1/8192 so that each fits 16 bits; their products come
// out in 1/2^19 of a level.
constexpr int kFractionBits = 6;
constexpr int kWeightBits = 14;
constexpr int kUnit = 1 << kWeightBits;
constexpr int kColourWeightBits = 13;
constexpr int kLevelShift = kFractionBits + kColourWeightBits;
constexpr std::int32_t kChromaZero = 128 << kFractionBits;

// A sample in 1/64 level, from 0 to just under 256 levels; a cubic's
// overshoot stays well inside its range.
using Sample = std::int16_t;

// Where output sample i of outputs takes its two input samples of inputs,
// and the weight of the second in 1/16384.
struct Tap {
  int first;
  int second;
  std::int32_t weight;
};

Tap BilinearTap(int i, int inputs, int outputs) {
  const double centre = (i + 0.5) * inputs / outputs - 0.5;
  const double below = std::floor(centre);
  const int first = static_cast<int>(below);
  return {std::clamp(first, 0, inputs - 1), std::clamp(first + 1, 0, inputs - 1),
          static_cast<std::int32_t>(std::lround((centre - below) * kUnit))};
}

// The taps of a row across: each output takes the sample at first and the
// one after it, with the weights of both in the low and high halves of its
// weights, and takes no weight from beyond an end of the row. For the
// vector loop, each block of eight outputs reads two windows of eight
// pairs, one for its first four outputs and one for its last four, or one
// for all eight: where they start, and where each output's pair lies in
// its window; blocks counts the blocks from the first output whose
// outputs' pairs lie in their windows.
struct RowTaps {
  static constexpr int kBlock = 8;
  static constexpr int kHalf = kBlock / 2;

  std::vector<std::int32_t> first;
  std::vector<std::int32_t> weights;
  std::vector<std::int32_t> windows;
  std::vector<std::int32_t> inWindow;
  int blocks = 0;
};

RowTaps BilinearTaps(int inputs, int outputs) {
  RowTaps taps;
  for (int i = 0; i < outputs; ++i) {
    const Tap tap = BilinearTap(i, inputs, outputs);
    const std::int32_t second = tap.second == tap.first ? 0 : tap.weight;
    taps.first.push_back(tap.first);
    taps.weights.push_back((kUnit - second) | second << 16);
  }
  for (int x = 0; x + RowTaps::kBlock <= outputs; x += RowTaps::kBlock) {
    const auto at = [&](int output) { return taps.first[std::size_t(output)]; };
    // One window when it holds the pairs of the whole block.
    const bool one = at(x + RowTaps::kBlock - 1) - at(x) < RowTaps::kBlock;
    const int starts[2]{at(x), one ? at(x) : at(x + RowTaps::kHalf)};
    if (at(x + RowTaps::kHalf - 1) - starts[0] >= RowTaps::kBlock ||
        at(x + RowTaps::kBlock - 1) - starts[1] >= RowTaps::kBlock)
      break;
    taps.windows.insert(taps.windows.end(), starts, starts + 2);
    for (int k = 0; k < RowTaps::kBlock; ++k) taps.inWindow.push_back(at(x + k) - starts[k / RowTaps::kHalf]);
    ++taps.blocks;
  }
  return taps;
}

// The conversion of samples less black (luma) or less their zero (chroma)
// into RGB, the weights in 1/8192.
struct Matrix {
  std::int32_t black;
  std::int32_t luma;
  std::int32_t redFromV;
  std::int32_t greenFromU;
  std::int32_t greenFromV;
  std::int32_t blueFromU;
};

Matrix MatrixOf(const YuvMeaning& meaning) {
  double red = 0.299, blue = 0.114;
  if (meaning.matrix == YuvMatrix::Bt709) red = 0.2126, blue = 0.0722;
  if (meaning.matrix == YuvMatrix::Bt2020) red = 0.2627, blue = 0.0593;
  const double green = 1 - red - blue;
  const double lumaScale = meaning.fullRange ? 1.0 : 255.0 / 219.0;
  const double chromaScale = meaning.fullRange ? 1.0 : 255.0 / 224.0;
  const auto weight = [](double value) {
    return static_cast<std::int32_t>(std::lround(value * (1 << kColourWeightBits)));
  };
  return {meaning.fullRange ? 0 : 16 << kFractionBits,
          weight(lumaScale),
          weight(2 * (1 - red) * chromaScale),
          weight(2 * blue * (1 - blue) / green * chromaScale),
          weight(2 * red * (1 - red) / green * chromaScale),
          weight(2 * (1 - blue) * chromaScale)};
}

std::int32_t Level(std::int32_t value) { return std::clamp(value >> kLevelShift, 0, 255); }

#if defined(__x86_64__)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

__attribute__((target("avx2"))) __m256i LoadSamples(const Sample* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Sixteen levels, clamped, from the sums of products of pairs of samples
// and weights, the sums of the first eight's and last eight's lanes as
// the unpacking gives them.
__attribute__((target("avx2"))) __m256i LevelsWide(__m256i low, __m256i high) {
  const __m256i rounding = _mm256_set1_epi32(1 << (kLevelShift - 1));
  return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(low, rounding), kLevelShift),
                            _mm256_srai_epi32(_mm256_add_epi32(high, rounding), kLevelShift));
}

// Two 16-bit weights in the halves of each lane.
__attribute__((target("avx2"))) __m256i WeightPair(std::int32_t first, std::int32_t second) {
  return _mm256_set1_epi32(
      static_cast<std::int32_t>(static_cast<std::uint16_t>(first) | static_cast<std::uint32_t>(second) << 16));
}

// As ConvertRow, sixteen pixels a step, each channel's sum from pairs of
// samples and weights. Returns how many pixels it made.
__attribute__((target("avx2"))) int ConvertRowWide(const Sample* luma, const Sample* cb, const Sample* cr,
                                                   const Matrix& m, int count, std::uint8_t* pixels) {
  const __m256i black = _mm256_set1_epi16(static_cast<std::int16_t>(m.black));
  const __m256i zero = _mm256_set1_epi16(static_cast<std::int16_t>(kChromaZero));
  const __m256i blueWeights = WeightPair(m.luma, m.blueFromU);
  const __m256i redWeights = WeightPair(m.luma, m.redFromV);
  const __m256i greenWeights = WeightPair(m.luma, -m.greenFromU);
  const __m256i greenFromV = WeightPair(-m.greenFromV, 0);
  const __m256i opaque = _mm256_set1_epi16(0xFF);
  const __m256i none = _mm256_setzero_si256();
  // Within each lane, the eight bytes of one channel beside the other's.
  const __m256i interleave = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10,
                                              3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m256i y = _mm256_sub_epi16(LoadSamples(luma + x), black);
    const __m256i u = _mm256_sub_epi16(LoadSamples(cb + x), zero);
    const __m256i v = _mm256_sub_epi16(LoadSamples(cr + x), zero);
    const __m256i yuLow = _mm256_unpacklo_epi16(y, u);
    const __m256i yuHigh = _mm256_unpackhi_epi16(y, u);
    const __m256i yvLow = _mm256_unpacklo_epi16(y, v);
    const __m256i yvHigh = _mm256_unpackhi_epi16(y, v);
    const __m256i blue = LevelsWide(_mm256_madd_epi16(yuLow, blueWeights), _mm256_madd_epi16(yuHigh, blueWeights));
    const __m256i red = LevelsWide(_mm256_madd_epi16(yvLow, redWeights), _mm256_madd_epi16(yvHigh, redWeights));
    const __m256i green = LevelsWide(_mm256_add_epi32(_mm256_madd_epi16(yuLow, greenWeights),
                                                      _mm256_madd_epi16(_mm256_unpacklo_epi16(v, none), greenFromV)),
                                     _mm256_add_epi32(_mm256_madd_epi16(yuHigh, greenWeights),
                                                      _mm256_madd_epi16(_mm256_unpackhi_epi16(v, none), greenFromV)));
    const __m256i blueGreen = _mm256_shuffle_epi8(_mm256_packus_epi16(blue, green), interleave);
    const __m256i redAlpha = _mm256_shuffle_epi8(_mm256_packus_epi16(red, opaque), interleave);
    const __m256i low = _mm256_unpacklo_epi16(blueGreen, redAlpha);
    const __m256i high = _mm256_unpackhi_epi16(blueGreen, redAlpha);
    auto* to = reinterpret_cast<__m256i*>(pixels + 4 * x);
    _mm256_storeu_si256(to, _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(low, high, 0x31));
  }
  return x;
}
#endif

// Pixels [from, count) of a row of BGRA pixels, alpha opaque, from the
// luma and the chroma at every pixel.
void ConvertRow(const Sample* luma, const Sample* cb, const Sample* cr, const Matrix& m, int from, int count,
                std::uint8_t* pixels) {
  for (int x = from; x < count; ++x) {
    const std::int32_t shown = (luma[x] - m.black) * m.luma + (1 << (kLevelShift - 1));
    const std::int32_t u = cb[x] - kChromaZero;
    const std::int32_t v = cr[x] - kChromaZero;
    const std::int32_t blue = Level(shown + m.blueFromU * u);
    const std::int32_t green = Level(shown - m.greenFromU * u - m.greenFromV * v);
    const std::int32_t red = Level(shown + m.redFromV * v);
    const std::uint32_t word = static_cast<std::uint32_t>(blue | green << 8 | red << 16) | 0xFF000000u;
    std::memcpy(pixels + 4 * x, &word, sizeof word);
  }
}

void ConvertRow(const Sample* luma, const Sample* cb, const Sample* cr, const Matrix& m, int count,
                std::uint8_t* pixels) {
  int done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) done = ConvertRowWide(luma, cb, cr, m, count, pixels);
#endif
  ConvertRow(luma, cb, cr, m, done, count, pixels);
}

// Samples at the top of 16 bits, or of 8, in 1/64 level: every one, or
// every other from the first or the second.
CLONED_FOR_WIDE_VECTORS void ReadWide(const std::uint8_t* __restrict bytes, int count, Sample* __restrict out) {
  for (int x = 0; x < count; ++x) {
    std::uint16_t sample;
    std::memcpy(&sample, bytes + 2 * x, sizeof sample);
    out[x] = static_cast<Sample>(sample >> (16 - 8 - kFractionBits));
  }
}

CLONED_FOR_WIDE_VECTORS void ReadWidePairs(const std::uint8_t* __restrict bytes, int pairs, Sample* __restrict first,
                                           Sample* __restrict second) {
  for (int x = 0; x < pairs; ++x) {
    std::uint32_t samples;
    std::memcpy(&samples, bytes + 4 * x, sizeof samples);
    first[x] = static_cast<Sample>((samples & 0xFFFF) >> (16 - 8 - kFractionBits));
    second[x] = static_cast<Sample>(samples >> (16 + 16 - 8 - kFractionBits));
  }
}

CLONED_FOR_WIDE_VECTORS void ReadNarrow(const std::uint8_t* __restrict bytes, int count, Sample* __restrict out) {
  for (int x = 0; x < count; ++x) out[x] = static_cast<Sample>(bytes[x] << kFractionBits);
}

CLONED_FOR_WIDE_VECTORS void ReadNarrowPairs(const std::uint8_t* __restrict bytes, int pairs, Sample* __restrict first,
                                             Sample* __restrict second) {
  for (int x = 0; x < pairs; ++x) {
    std::uint16_t samples;
    std::memcpy(&samples, bytes + 2 * x, sizeof samples);
    first[x] = static_cast<Sample>((samples & 0xFF) << kFractionBits);
    second[x] = static_cast<Sample>((samples >> 8) << kFractionBits);
  }
}

// The luma of a packed row: at, of its four bytes for each pair of pixels,
// the luma samples at and at + 2; chroma, U and V at chroma and chroma + 2.
CLONED_FOR_WIDE_VECTORS void ReadPackedLuma(const std::uint8_t* __restrict bytes, int at, int pairs,
                                            Sample* __restrict out) {
  for (int x = 0; x < pairs; ++x) {
    out[2 * x] = static_cast<Sample>(bytes[4 * x + at] << kFractionBits);
    out[2 * x + 1] = static_cast<Sample>(bytes[4 * x + at + 2] << kFractionBits);
  }
}

CLONED_FOR_WIDE_VECTORS void ReadPackedChroma(const std::uint8_t* __restrict bytes, int at, int pairs,
                                              Sample* __restrict u, Sample* __restrict v) {
  for (int x = 0; x < pairs; ++x) {
    u[x] = static_cast<Sample>(bytes[4 * x + at] << kFractionBits);
    v[x] = static_cast<Sample>(bytes[4 * x + at + 2] << kFractionBits);
  }
}

// One luma row.
void ReadLuma(const YuvRegion& region, int row, Sample* luma) {
  const std::uint8_t* y = region.planes[0] + std::ptrdiff_t{row} * region.pitches[0];
  switch (region.layout) {
    case YuvLayout::Nv12:
      return ReadNarrow(y, region.width, luma);
    case YuvLayout::Planar16:
      return ReadWide(y, region.width, luma);
    case YuvLayout::Yuy2:
      return ReadPackedLuma(y, 0, region.width / 2, luma);
    case YuvLayout::Uyvy:
      return ReadPackedLuma(y, 1, region.width / 2, luma);
  }
}

// One chroma row's U and V.
void ReadChroma(const YuvRegion& region, int row, Sample* u, Sample* v) {
  const int pairs = region.width / 2;
  switch (region.layout) {
    case YuvLayout::Nv12:
      return ReadNarrowPairs(region.planes[1] + std::ptrdiff_t{row} * region.pitches[1], pairs, u, v);
    case YuvLayout::Planar16:
      return ReadWidePairs(region.planes[1] + std::ptrdiff_t{row} * region.pitches[1], pairs, u, v);
    case YuvLayout::Yuy2:
    case YuvLayout::Uyvy:
      return ReadPackedChroma(region.planes[0] + std::ptrdiff_t{row} * region.pitches[0],
                              region.layout == YuvLayout::Yuy2 ? 1 : 0, pairs, u, v);
  }
}

// The rounded average of each 2 x 2 luma samples of two rows in 1/64 level:
// samples at the top of 16 bits, bytes, or the bytes at and at + 2 of each
// packed group of four.
CLONED_FOR_WIDE_VECTORS void QuadAverageWide(const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                                             int count, Sample* __restrict out) {
  for (int x = 0; x < count; ++x) {
    std::uint32_t top;
    std::uint32_t bottom;
    std::memcpy(&top, upper + 4 * x, sizeof top);
    std::memcpy(&bottom, lower + 4 * x, sizeof bottom);
    const std::uint32_t sum = (top & 0xFFFF) + (top >> 16) + (bottom & 0xFFFF) + (bottom >> 16);
    out[x] = static_cast<Sample>((sum + (1 << (2 + 16 - 8 - kFractionBits - 1))) >> (2 + 16 - 8 - kFractionBits));
  }
}

CLONED_FOR_WIDE_VECTORS void QuadAverageNarrow(const std::uint8_t* __restrict upper,
                                               const std::uint8_t* __restrict lower, int count,
                                               Sample* __restrict out) {
  for (int x = 0; x < count; ++x)
    out[x] =
        static_cast<Sample>((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1]) << (kFractionBits - 2));
}

CLONED_FOR_WIDE_VECTORS void QuadAveragePacked(const std::uint8_t* __restrict upper,
                                               const std::uint8_t* __restrict lower, int at, int count,
                                               Sample* __restrict out) {
  for (int x = 0; x < count; ++x)
    out[x] = static_cast<Sample>((upper[4 * x + at] + upper[4 * x + at + 2] + lower[4 * x + at] + lower[4 * x + at + 2])
                                 << (kFractionBits - 2));
}

// Each output of a halved row the rounded average of its 2 x 2 luma samples.
void HalvedLuma(const YuvRegion& region, int y, Sample* out) {
  const std::uint8_t* upper = region.planes[0] + std::ptrdiff_t{2 * y} * region.pitches[0];
  const std::uint8_t* lower = upper + region.pitches[0];
  const int count = region.width / 2;
  switch (region.layout) {
    case YuvLayout::Nv12:
      return QuadAverageNarrow(upper, lower, count, out);
    case YuvLayout::Planar16:
      return QuadAverageWide(upper, lower, count, out);
    case YuvLayout::Yuy2:
      return QuadAveragePacked(upper, lower, 0, count, out);
    case YuvLayout::Uyvy:
      return QuadAveragePacked(upper, lower, 1, count, out);
  }
}

// Each sample given to the pair of pixels it serves.
CLONED_FOR_WIDE_VECTORS void SpreadPairs(const Sample* __restrict samples, int pairs, Sample* __restrict out) {
  for (int x = 0; x < pairs; ++x) out[2 * x] = out[2 * x + 1] = samples[x];
}

// Sums of samples weighted in 1/16384, each given to the pair of pixels it
// serves.
CLONED_FOR_WIDE_VECTORS void SpreadWeightedPairs(const std::int32_t* __restrict sums, int pairs,
                                                 Sample* __restrict out) {
  for (int x = 0; x < pairs; ++x) out[2 * x] = out[2 * x + 1] = static_cast<Sample>(sums[x] >> kWeightBits);
}

CLONED_FOR_WIDE_VECTORS void AddWeighted(const Sample* __restrict samples, std::int32_t weight, int count,
                                         std::int32_t* __restrict sums) {
  for (int x = 0; x < count; ++x) sums[x] += weight * samples[x];
}

// The rounded average of two rows.
CLONED_FOR_WIDE_VECTORS void Average(const Sample* __restrict upper, const Sample* __restrict lower, int count,
                                     Sample* __restrict out) {
  for (int x = 0; x < count; ++x) out[x] = static_cast<Sample>((upper[x] + lower[x] + 1) >> 1);
}

// Each sample of a row beside the one after it, in the low and high half
// of a word: the row has a readable sample beyond its end.
CLONED_FOR_WIDE_VECTORS void Pairs(const Sample* __restrict row, int count, std::int32_t* __restrict pairs) {
  for (int x = 0; x < count; ++x) pairs[x] = row[x] | row[x + 1] << 16;
}

// Pairs [from, count) of the row taken between upper and lower, lower's
// share in 1/16384 under one; the rows have a readable sample beyond their
// end.
void PairsBetween(const Sample* upper, const Sample* lower, std::int32_t weight, int from, int count,
                  std::int32_t* pairs) {
  const auto between = [&](int x) { return upper[x] + (((lower[x] - upper[x]) * weight + kUnit / 2) >> kWeightBits); };
  for (int x = from; x < count; ++x) pairs[x] = between(x) | between(x + 1) << 16;
}

// Outputs [from, count) of a row's pairs resampled across by its taps.
void Across(const std::int32_t* pairs, const RowTaps& taps, int from, int count, Sample* out) {
  for (int x = from; x < count; ++x) {
    const std::int32_t samples = pairs[taps.first[std::size_t(x)]];
    const std::int32_t weights = taps.weights[std::size_t(x)];
    out[x] = static_cast<Sample>(
        ((samples & 0xFFFF) * (weights & 0xFFFF) + (samples >> 16) * (weights >> 16) + kUnit / 2) >> kWeightBits);
  }
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) __m256i Load(const std::int32_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Sixteen pairs a step, as PairsBetween makes them: the doubled weight's
// rounded high half of the product is the product in 1/16384, rounded.
// Returns how many pairs it made.
__attribute__((target("avx2"))) __m256i BetweenWide(const Sample* upper, const Sample* lower, __m256i doubled) {
  const __m256i a = LoadSamples(upper);
  return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(LoadSamples(lower), a), doubled));
}

__attribute__((target("avx2"))) int PairsBetweenWide(const Sample* upper, const Sample* lower, std::int32_t weight,
                                                     int count, std::int32_t* pairs) {
  const __m256i doubled = _mm256_set1_epi16(static_cast<std::int16_t>(2 * weight));
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m256i first = BetweenWide(upper + x, lower + x, doubled);
    const __m256i second = BetweenWide(upper + x + 1, lower + x + 1, doubled);
    const __m256i low = _mm256_unpacklo_epi16(first, second);
    const __m256i high = _mm256_unpackhi_epi16(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + x), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + x + 8), _mm256_permute2x128_si256(low, high, 0x31));
  }
  return x;
}

// One block of outputs' sums of the taps' windows.
__attribute__((target("avx2"))) __m256i BlockWide(const std::int32_t* pairs, const RowTaps& taps, int block) {
  const int x = block * RowTaps::kBlock;
  const __m256i at = Load(taps.inWindow.data() + x);
  const int* const starts = taps.windows.data() + 2 * block;
  __m256i samples = _mm256_permutevar8x32_epi32(Load(pairs + starts[0]), at);
  if (starts[1] != starts[0])
    samples = _mm256_blend_epi32(samples, _mm256_permutevar8x32_epi32(Load(pairs + starts[1]), at), 0xF0);
  return _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(samples, Load(taps.weights.data() + x)), _mm256_set1_epi32(kUnit / 2)),
      kWeightBits);
}

// The blocks of outputs of the taps' windows, two a step. Returns how many
// outputs it made.
__attribute__((target("avx2"))) int AcrossWide(const std::int32_t* pairs, const RowTaps& taps, Sample* out) {
  const int blocks = taps.blocks / 2 * 2;
  for (int block = 0; block < blocks; block += 2) {
    const __m256i packed = _mm256_packs_epi32(BlockWide(pairs, taps, block), BlockWide(pairs, taps, block + 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + block * RowTaps::kBlock),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return blocks * RowTaps::kBlock;
}
#endif

// A row's pairs resampled across by its taps into outputs.
void Across(const std::int32_t* pairs, const RowTaps& taps, int outputs, Sample* out) {
  int done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) done = AcrossWide(pairs, taps, out);
#endif
  Across(pairs, taps, done, outputs, out);
}

bool HalfHeightChroma(YuvLayout layout) { return layout == YuvLayout::Nv12 || layout == YuvLayout::Planar16; }

// Rows of a region as read last, one slot for each of the last rows read:
// a luma row, or a chroma row's U followed by its V. Each row has room for
// the vector loops to read beyond its end.
class HeldRows {
 public:
  static constexpr std::size_t kReadable = 16;

  // samples: the storage of the rows, kept from one conversion to the next.
  HeldRows(const YuvRegion& region, bool chroma, int slots, std::vector<Sample>& samples)
      : region_(region),
        chroma_(chroma),
        length_(std::size_t(chroma ? region.width / 2 : region.width) + kReadable),
        samples_(samples),
        held_(std::size_t(slots), -1) {
    samples_.resize(length_ * std::size_t(slots) * (chroma ? 2 : 1));
  }

  // The row's luma, or its U with its V length() further on.
  const Sample* Row(int row) {
    const std::size_t slot = std::size_t(row) % held_.size();
    Sample* const at = samples_.data() + slot * length_ * (chroma_ ? 2 : 1);
    if (held_[slot] != row) {
      if (chroma_)
        ReadChroma(region_, row, at, at + length_);
      else
        ReadLuma(region_, row, at);
      held_[slot] = row;
    }
    return at;
  }

  std::size_t length() const { return length_; }

 private:
  const YuvRegion& region_;
  const bool chroma_;
  const std::size_t length_;
  std::vector<Sample>& samples_;
  std::vector<int> held_;
};

// A plane's row taken between two rows as pairs.
void PairsDown(const Sample* upper, const Sample* lower, std::int32_t weight, int count, std::int32_t* pairs) {
  if (weight == 0) return Pairs(upper, count, pairs);
  if (weight == kUnit) return Pairs(lower, count, pairs);
  int done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) done = PairsBetweenWide(upper, lower, weight, count, pairs);
#endif
  PairsBetween(upper, lower, weight, done, count, pairs);
}

// What a thread's conversions keep from one to the next: the taps for the
// sizes of the last, which a picture's bands would otherwise each make
// afresh, and the storage of the rows.
struct Workspace {
  int width = -1;
  int height = -1;
  int toWidth = -1;
  int toHeight = -1;
  bool halfHeightChroma = false;
  // At its own size the chroma is brought to the pixels as libswscale's
  // bicubic route brings it: each pair's sample repeated across, and 4:2:0
  // rows interpolated down by its cubic, or taken between two rows when
  // they are too few for it.
  ScaleTaps chromaDown;
  RowTaps lumaAcross;
  RowTaps chromaAcross;
  std::vector<Sample> lumaRows;
  std::vector<Sample> chromaRows;
  std::vector<Sample> samples;
  std::vector<std::int32_t> words;

  void Prepare(const YuvRegion& region, int shownWidth, int shownHeight) {
    const bool halves = HalfHeightChroma(region.layout);
    if (region.width == width && region.height == height && shownWidth == toWidth && shownHeight == toHeight &&
        halves == halfHeightChroma)
      return;
    width = region.width;
    height = region.height;
    toWidth = shownWidth;
    toHeight = shownHeight;
    halfHeightChroma = halves;
    const bool ownSize = toWidth == width && toHeight == height;
    const bool halved = 2 * toWidth == width && 2 * toHeight == height;
    chromaDown = ownSize && halfHeightChroma ? MakeCubicTaps(height / 2, toHeight) : ScaleTaps{};
    lumaAcross = ownSize || halved ? RowTaps{} : BilinearTaps(width, toWidth);
    chromaAcross = ownSize || halved ? RowTaps{} : BilinearTaps(width / 2, toWidth);
  }
};

}  // namespace

void ConvertYuvRowsToArgb(const YuvRegion& region, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                          int toWidth, int toHeight, int firstRow, int lastRow) {
  const int pairs = region.width / 2;
  const bool halfHeightChroma = HalfHeightChroma(region.layout);
  const int chromaRows = halfHeightChroma ? region.height / 2 : region.height;
  const bool ownSize = toWidth == region.width && toHeight == region.height;
  const bool halved = 2 * toWidth == region.width && 2 * toHeight == region.height;
  thread_local Workspace workspace;
  workspace.Prepare(region, toWidth, toHeight);
  const ScaleTaps& chromaDown = workspace.chromaDown;
  const RowTaps& lumaAcross = workspace.lumaAcross;
  const RowTaps& chromaAcross = workspace.chromaAcross;
  const Matrix m = MatrixOf(meaning);
  HeldRows heldLuma(region, false, 2, workspace.lumaRows);
  HeldRows heldChroma(region, true, std::max(chromaDown.size, 2), workspace.chromaRows);
  // The chroma taken down, the pairs of rows taken between rows, and the
  // samples at every pixel shown.
  const std::size_t half = std::size_t(pairs) + HeldRows::kReadable;
  const std::size_t lumaPairsLength = std::size_t(region.width) + HeldRows::kReadable;
  const std::size_t shownLength = std::size_t(toWidth) + HeldRows::kReadable;
  workspace.words.resize(half * 4 + lumaPairsLength);
  std::int32_t* const u = workspace.words.data();
  std::int32_t* const v = u + half;
  std::int32_t* const uPairs = v + half;
  std::int32_t* const vPairs = uPairs + half;
  std::int32_t* const lumaPairs = vPairs + half;
  workspace.samples.resize(shownLength * 3);
  Sample* const shownLuma = workspace.samples.data();
  Sample* const cb = shownLuma + shownLength;
  Sample* const cr = cb + shownLength;
  const std::size_t chromaLength = heldChroma.length();
  for (int y = firstRow; y < lastRow; ++y) {
    const Sample* shown = shownLuma;
    const Sample* shownU = cb;
    const Sample* shownV = cr;
    if (halved) {
      // Each pixel the average of its 2 x 2 luma samples and the chroma
      // sample they share, or the average of the two down 4:2:2 rows.
      HalvedLuma(region, y, shownLuma);
      if (halfHeightChroma) {
        shownU = heldChroma.Row(y);
        shownV = shownU + chromaLength;
      } else {
        const Sample* upper = heldChroma.Row(2 * y);
        const Sample* lower = heldChroma.Row(2 * y + 1);
        Average(upper, lower, toWidth, cb);
        Average(upper + chromaLength, lower + chromaLength, toWidth, cr);
      }
    } else if (ownSize) {
      shown = heldLuma.Row(y);
      const Tap down = BilinearTap(y, chromaRows, toHeight);
      if (!chromaDown.size && down.weight == 0) {
        const Sample* const chroma = heldChroma.Row(down.first);
        SpreadPairs(chroma, pairs, cb);
        SpreadPairs(chroma + chromaLength, pairs, cr);
      } else {
        std::fill(u, u + pairs, kUnit / 2);
        std::fill(v, v + pairs, kUnit / 2);
        const auto add = [&](int row, std::int32_t weight) {
          const Sample* const chroma = heldChroma.Row(row);
          AddWeighted(chroma, weight, pairs, u);
          AddWeighted(chroma + chromaLength, weight, pairs, v);
        };
        for (int tap = 0; tap < chromaDown.size; ++tap)
          add(chromaDown.first[std::size_t(y)] + tap,
              chromaDown.weights[std::size_t(y) * std::size_t(chromaDown.size) + std::size_t(tap)]);
        if (!chromaDown.size) {
          add(down.first, kUnit - down.weight);
          add(down.second, down.weight);
        }
        SpreadWeightedPairs(u, pairs, cb);
        SpreadWeightedPairs(v, pairs, cr);
      }
    } else {
      const Tap lumaDown = BilinearTap(y, region.height, toHeight);
      PairsDown(heldLuma.Row(lumaDown.first), heldLuma.Row(lumaDown.second), lumaDown.weight, region.width, lumaPairs);
      const Tap down = BilinearTap(y, chromaRows, toHeight);
      const Sample* upper = heldChroma.Row(down.first);
      const Sample* lower = heldChroma.Row(down.second);
      PairsDown(upper, lower, down.weight, pairs, uPairs);
      PairsDown(upper + chromaLength, lower + chromaLength, down.weight, pairs, vPairs);
      Across(lumaPairs, lumaAcross, toWidth, shownLuma);
      Across(uPairs, chromaAcross, toWidth, cb);
      Across(vPairs, chromaAcross, toWidth, cr);
    }
    ConvertRow(shown, shownU, shownV, m, toWidth, out + std::ptrdiff_t{y} * outPitch);
  }
}

}  // namespace platform::gfx
