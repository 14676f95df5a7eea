#include "platform/gfx/Nv12ScaledToArgb.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::gfx {

// How samples taken between rows become RGB, the weights in 1/8192.
struct RgbWeights {
  std::int16_t black;  // as the samples down, 32 a level: 0 or 16 levels, a whole number of 128ths
  std::int16_t luma;
  std::int16_t redFromV;
  std::int16_t greenFromU;
  std::int16_t greenFromV;
  std::int16_t blueFromU;
};

namespace {

constexpr int kWeightBits = 14;
constexpr int kUnit = 1 << kWeightBits;
// Samples resampled across keep 6 bits below the 8-bit level; a cubic's
// overshoot on full-scale samples stays well inside 16 bits.
constexpr int kFractionBits = 6;
constexpr int kAcrossShift = kWeightBits - kFractionBits;
constexpr int kAcrossRounding = 1 << (kAcrossShift - 1);
// Down, the vector kernel's multiply keeps the high half of the doubled
// product: with weights in 1/16384 the samples keep 5 bits below the level,
// and with the colour weights in 1/8192 the RGB sums 3.
constexpr int kDownFractionBits = kFractionBits - 1;
constexpr int kChromaZero = 128 << kDownFractionBits;
// The row kernel: blocks of eight outputs from sixteen bytes, two blocks a
// step.
constexpr int kBlockOutputs = 8;
constexpr int kGroupOutputs = 4;
constexpr int kWindowBytes = 16;
constexpr int kStepOutputs = 2 * kBlockOutputs;
constexpr int kVectorBytes = 32;
// The widened cubic's kernel: blocks of eight taps, sixteen bytes of
// 16-bit samples, and eight vectors a step, each with two outputs.
constexpr int kWideBlockTaps = 8;
constexpr int kWideStepVectors = kStepOutputs / 2;
constexpr std::uint8_t kZeroByte = 0x80;  // a shuffle's index for zero
// The bilinear kernel's weights.
constexpr int kByteWeightBits = 7;
constexpr int kByteUnit = 1 << kByteWeightBits;
// The vector kernel down makes this many outputs a step; rows are padded to
// a multiple of it.
constexpr int kDownStep = 32;
// The most rows a sample down takes (a cubic shrinking sixteen times).
constexpr int kMostTapsDown = 64;

// A row's taps down: the chroma rows and their weights.
struct ChromaTaps {
  const std::int16_t* rowsU[kMostTapsDown];
  const std::int16_t* rowsV[kMostTapsDown];
  const std::int16_t* weights;
  int count;
};

RgbWeights WeightsOf(const YuvMeaning& meaning) {
  struct Luminance {
    double red;
    double blue;
  };
  Luminance k{0.299, 0.114};
  if (meaning.matrix == YuvMatrix::Bt709) k = {0.2126, 0.0722};
  if (meaning.matrix == YuvMatrix::Bt2020) k = {0.2627, 0.0593};
  const double green = 1 - k.red - k.blue;
  const double lumaScale = meaning.fullRange ? 1.0 : 255.0 / 219.0;
  const double chromaScale = meaning.fullRange ? 1.0 : 255.0 / 224.0;
  const auto weight = [](double value) { return static_cast<std::int16_t>(std::lround(value * 8192)); };
  return {static_cast<std::int16_t>(meaning.fullRange ? 0 : 16 << kDownFractionBits),
          weight(lumaScale),
          weight(2 * (1 - k.red) * chromaScale),
          weight(2 * k.blue * (1 - k.blue) / green * chromaScale),
          weight(2 * k.red * (1 - k.red) / green * chromaScale),
          weight(2 * (1 - k.blue) * chromaScale)};
}

// libswscale's bicubic: B = 0, C = 0.6.
double Cubic(double x) {
  constexpr double kC = 0.6;
  x = std::fabs(x);
  if (x < 1) return ((12 - 6 * kC) * x + (-18 + 6 * kC)) * x * x / 6 + 1;
  if (x < 2) return (((-6 * kC) * x + 30 * kC) * x - 48 * kC) * x / 6 + 4 * kC;
  return 0;
}

// Taps of size per output from a weight function of distance, the window
// kept inside the input and the weights rounded to the unit.
template <typename Weight>
ScaleTaps MakeTaps(int inputLength, int outputLength, int size, double reach, const Weight& weight) {
  ScaleTaps taps;
  if (inputLength < size || outputLength <= 0) return taps;
  const double scale = double(inputLength) / outputLength;
  taps.size = size;
  taps.first.resize(std::size_t(outputLength));
  taps.weights.assign(std::size_t(outputLength) * std::size_t(size), 0);
  std::vector<double> weights(static_cast<std::size_t>(size));
  for (int i = 0; i < outputLength; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int from = static_cast<int>(std::floor(centre - reach)) + 1;
    const int first = std::clamp(from, 0, inputLength - size);
    std::fill(weights.begin(), weights.end(), 0.0);
    double total = 0;
    for (int k = from; k < from + size; ++k) {
      const double value = weight(k - centre);
      weights[std::size_t(std::clamp(k, 0, inputLength - 1) - first)] += value;
      total += value;
    }
    std::int16_t* out = taps.weights.data() + std::ptrdiff_t{i} * size;
    int sum = 0;
    int largest = 0;
    for (int k = 0; k < size; ++k) {
      out[k] = static_cast<std::int16_t>(std::lround(weights[std::size_t(k)] / total * kUnit));
      sum += out[k];
      if (out[k] > out[largest]) largest = k;
    }
    out[largest] = static_cast<std::int16_t>(out[largest] + kUnit - sum);
    taps.first[std::size_t(i)] = first;
  }
  return taps;
}

// The row kernels read no further than readable samples into a row, the
// taps of each windowOutputs outputs of a block within the sixteen bytes
// of one window; the last step may run past the outputs, with the last
// output's taps. Block 0 of a step fills each vector's low lane, block 1
// its high one. fill(tables, output, start) is given the output at j of a
// block and the start of the window it reads.
template <typename Fill>
RowKernelTables MakeRowKernel(const ScaleTaps& taps, int readable, int windowOutputs, const Fill& fill) {
  RowKernelTables tables;
  tables.windows = kBlockOutputs / windowOutputs;
  const auto outputs = static_cast<int>(taps.first.size());
  const auto output = [&](int x) { return std::size_t(std::min(x, outputs - 1)); };
  for (int step = 0; step * kStepOutputs < outputs; ++step) {
    bool fits = true;
    int starts[2 * kBlockOutputs];  // window by window, block 0's and block 1's
    for (int window = 0; window < tables.windows; ++window)
      for (int block = 0; block < 2; ++block) {
        const int x = step * kStepOutputs + block * kBlockOutputs + window * windowOutputs;
        const int start = taps.first[output(x)];
        starts[2 * window + block] = start;
        fits = fits && start + kWindowBytes <= readable &&
               taps.first[output(x + windowOutputs - 1)] + taps.size - start <= kWindowBytes;
      }
    if (!fits) break;
    // Both blocks read the first's sixteen bytes when they hold all taps.
    if (tables.windows == 1 &&
        taps.first[output(step * kStepOutputs + kStepOutputs - 1)] + taps.size - starts[0] <= kWindowBytes)
      starts[1] = starts[0];
    tables.starts.insert(tables.starts.end(), starts, starts + 2 * tables.windows);
    fill(
        tables, [&](int block, int j) { return output(step * kStepOutputs + block * kBlockOutputs + j); },
        [&](int block, int j) { return starts[2 * (j / windowOutputs) + block]; });
    ++tables.steps;
  }
  return tables;
}

// Pairs of taps: each lane of a vector takes a pair of taps of four
// outputs as 16-bit samples; a block of eight is two groups of four, each
// group a vector for each pair. The groups of a block read its window, or,
// shrinking further, one each.
RowKernelTables MakeCubicKernel(const ScaleTaps& taps, int readable) {
  if (taps.size % 2 != 0) return {};
  const auto outputs = static_cast<int>(taps.first.size());
  RowKernelTables tables;
  for (const int windowOutputs : {kBlockOutputs, kGroupOutputs}) {
    tables =
        MakeRowKernel(taps, readable, windowOutputs, [&](RowKernelTables& made, const auto& output, const auto& start) {
          for (int group = 0; group < 2; ++group)
            for (int pair = 0; pair < taps.size / 2; ++pair)
              for (int block = 0; block < 2; ++block)
                for (int j = group * kGroupOutputs; j < (group + 1) * kGroupOutputs; ++j) {
                  const std::size_t x = output(block, j);
                  for (int tap = 2 * pair; tap < 2 * pair + 2; ++tap) {
                    made.masks.push_back(static_cast<std::uint8_t>(taps.first[x] - start(block, j) + tap));
                    made.masks.push_back(kZeroByte);
                    made.weights.push_back(taps.weights[x * std::size_t(taps.size) + std::size_t(tap)]);
                  }
                }
        });
    tables.pairs = taps.size / 2;
    if (tables.steps * kStepOutputs >= outputs) break;
  }
  return tables;
}

// The weight of the second of two taps in 1/128.
int SecondWeight(const ScaleTaps& taps, std::size_t x) { return (taps.weights[2 * x + 1] + 64) >> 7; }

// Two taps: each lane takes a block's eight pairs of bytes, from one
// window, or, shrinking further, from a window for each group of outputs
// whose pairs lie within sixteen bytes, the other pairs' bytes left zero.
RowKernelTables MakeBilinearKernel(const ScaleTaps& taps, int readable) {
  const auto outputs = static_cast<int>(taps.first.size());
  RowKernelTables tables;
  for (int windowOutputs = kBlockOutputs; windowOutputs >= 1; windowOutputs /= 2) {
    tables =
        MakeRowKernel(taps, readable, windowOutputs, [&](RowKernelTables& made, const auto& output, const auto& start) {
          for (int window = 0; window < made.windows; ++window)
            for (int block = 0; block < 2; ++block)
              for (int j = 0; j < kBlockOutputs; ++j) {
                const std::size_t x = output(block, j);
                const bool read = j / windowOutputs == window;
                const int at = taps.first[x] - start(block, j);
                made.masks.push_back(read ? static_cast<std::uint8_t>(at) : kZeroByte);
                made.masks.push_back(read ? static_cast<std::uint8_t>(at + 1) : kZeroByte);
              }
          for (int block = 0; block < 2; ++block)
            for (int j = 0; j < kBlockOutputs; ++j) {
              const int second = SecondWeight(taps, output(block, j));
              made.byteWeights.push_back(static_cast<std::uint8_t>(kByteUnit - second));
              made.byteWeights.push_back(static_cast<std::uint8_t>(second));
            }
        });
    if (tables.steps * kStepOutputs >= outputs) break;
  }
  return tables;
}

// More than four taps: each output's taps in blocks of eight from its first
// sample, which the kernel reads as 16-bit samples. Of the eight vectors of
// a step, each with an output in each lane, the first four make outputs
// 0-3 and 8-11 of the step, the other four 4-7 and 12-15.
WideCubicTables MakeWideCubicKernel(const ScaleTaps& taps) {
  WideCubicTables tables;
  if (taps.size <= 4) return tables;
  const auto outputs = static_cast<int>(taps.first.size());
  tables.blocks = (taps.size + kWideBlockTaps - 1) / kWideBlockTaps;
  tables.steps = (outputs + kStepOutputs - 1) / kStepOutputs;
  for (int step = 0; step < tables.steps; ++step)
    for (int vector = 0; vector < kWideStepVectors; ++vector) {
      std::size_t xs[2];
      for (int lane = 0; lane < 2; ++lane) {
        const int x = step * kStepOutputs + lane * kBlockOutputs + vector / kGroupOutputs * kGroupOutputs +
                      vector % kGroupOutputs;
        xs[lane] = std::size_t(std::min(x, outputs - 1));
        tables.first.push_back(taps.first[xs[lane]]);
      }
      for (int block = 0; block < tables.blocks; ++block)
        for (const std::size_t x : xs)
          for (int tap = block * kWideBlockTaps; tap < (block + 1) * kWideBlockTaps; ++tap)
            tables.weights.push_back(tap < taps.size ? taps.weights[x * std::size_t(taps.size) + std::size_t(tap)]
                                                     : std::int16_t{0});
    }
  return tables;
}

void BilinearRow(const std::uint8_t* row, const ScaleTaps& taps, int from, int to, std::uint8_t* out) {
  for (int x = from; x < to; ++x) {
    const std::uint8_t* samples = row + taps.first[std::size_t(x)];
    const int second = SecondWeight(taps, std::size_t(x));
    out[x] = static_cast<std::uint8_t>(((kByteUnit - second) * samples[0] + second * samples[1] + kByteUnit / 2) >>
                                       kByteWeightBits);
  }
}

void CubicRow(const std::uint8_t* row, const ScaleTaps& taps, int from, int to, std::int16_t* out) {
  for (int x = from; x < to; ++x) {
    const std::uint8_t* samples = row + taps.first[std::size_t(x)];
    const std::int16_t* weights = taps.weights.data() + std::ptrdiff_t{x} * taps.size;
    int sum = kAcrossRounding;
    for (int tap = 0; tap < taps.size; ++tap) sum += samples[tap] * weights[tap];
    out[x] = static_cast<std::int16_t>(sum >> kAcrossShift);
  }
}

// The vector kernel's product: the high half of the doubled product, rounded.
int Product(int sample, int weight) { return (sample * weight + (1 << 14)) >> 15; }

// A sample taken down the rows, 32 a level.
int DownSample(const std::int16_t* const* rows, const std::int16_t* weights, int count, int x) {
  int sum = 0;
  for (int tap = 0; tap < count; ++tap) sum += Product(rows[tap][x], weights[tap]);
  return sum;
}

std::uint8_t Level(int value) { return static_cast<std::uint8_t>(std::clamp((value + 4) >> 3, 0, 255)); }

// chromaPairs: the chroma rows hold one sample for each pair of outputs.
void RgbRow(const ChromaTaps& chroma, const std::uint8_t* luma, const RgbWeights& m, bool chromaPairs, int from, int to,
            std::uint8_t* out) {
  for (int x = from; x < to; ++x) {
    const int at = chromaPairs ? x / 2 : x;
    const int u = DownSample(chroma.rowsU, chroma.weights, chroma.count, at) - kChromaZero;
    const int v = DownSample(chroma.rowsV, chroma.weights, chroma.count, at) - kChromaZero;
    const int y = Product((luma[x] << kDownFractionBits) - m.black, m.luma);
    std::uint8_t* pixel = out + std::ptrdiff_t{4} * x;
    pixel[0] = Level(y + Product(u, m.blueFromU));
    pixel[1] = Level(y - Product(u, m.greenFromU) - Product(v, m.greenFromV));
    pixel[2] = Level(y + Product(v, m.redFromV));
    pixel[3] = 0xff;
  }
}

#if defined(__x86_64__)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

__attribute__((target("avx2"))) __m256i Load(const void* at) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// Sixteen bytes from each, into the low lane and the high one.
__attribute__((target("avx2"))) __m256i Lanes(const void* low, const void* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) __m256i Window(const std::uint8_t* row, const int* starts) {
  if (starts[0] == starts[1])
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[0])));
  return Lanes(row + starts[0], row + starts[1]);
}

// Returns how many outputs it made.
__attribute__((target("avx2"))) int BilinearRowWide(const std::uint8_t* row, const RowKernelTables& tables,
                                                    std::uint8_t* out) {
  const __m256i sign = _mm256_set1_epi8(static_cast<char>(0x80));
  // The samples go in signed, 128 below their level.
  const __m256i offset = _mm256_set1_epi16(kByteUnit * 128 + kByteUnit / 2);
  const int windows = tables.windows;
  for (int step = 0; step < tables.steps; ++step) {
    const int* starts = tables.starts.data() + 2 * windows * step;
    const std::uint8_t* masks = tables.masks.data() + kVectorBytes * windows * step;
    __m256i pairs = _mm256_shuffle_epi8(Window(row, starts), Load(masks));
    for (int window = 1; window < windows; ++window)
      pairs = _mm256_or_si256(pairs, _mm256_shuffle_epi8(Window(row, starts + 2 * window),
                                                         Load(masks + std::ptrdiff_t{kVectorBytes} * window)));
    const __m256i samples = _mm256_xor_si256(pairs, sign);
    const __m256i sums =
        _mm256_add_epi16(_mm256_maddubs_epi16(Load(tables.byteWeights.data() + 32 * step), samples), offset);
    const __m256i words = _mm256_srli_epi16(sums, kByteWeightBits);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + step * kStepOutputs), _mm256_castsi256_si128(bytes));
  }
  return tables.steps * kStepOutputs;
}

// U and V rows with the same taps, kPairs pairs of them. Returns how many
// outputs it made.
template <int kPairs>
__attribute__((target("avx2"))) int CubicRowsWide(const std::uint8_t* u, const std::uint8_t* v,
                                                  const RowKernelTables& tables, std::int16_t* outU,
                                                  std::int16_t* outV) {
  const __m256i rounding = _mm256_set1_epi32(kAcrossRounding);
  const std::uint8_t* masks = tables.masks.data();
  const std::int16_t* weights = tables.weights.data();
  for (int step = 0; step < tables.steps; ++step) {
    const int* starts = tables.starts.data() + 2 * tables.windows * step;
    __m256i windows[2] = {Window(u, starts), Window(v, starts)};
    __m256i sums[2][2];
    for (int group = 0; group < 2; ++group) {
      if (group == 1 && tables.windows == 2) {
        windows[0] = Window(u, starts + 2);
        windows[1] = Window(v, starts + 2);
      }
      sums[0][group] = rounding;
      sums[1][group] = rounding;
      for (int pair = 0; pair < kPairs; ++pair) {
        const __m256i mask = Load(masks);
        const __m256i weight = Load(weights);
        for (int plane = 0; plane < 2; ++plane)
          sums[plane][group] = _mm256_add_epi32(sums[plane][group],
                                                _mm256_madd_epi16(_mm256_shuffle_epi8(windows[plane], mask), weight));
        masks += kVectorBytes;
        weights += kVectorBytes / 2;
      }
    }
    std::int16_t* outs[2] = {outU, outV};
    for (int plane = 0; plane < 2; ++plane)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[plane] + step * kStepOutputs),
                          _mm256_packs_epi32(_mm256_srai_epi32(sums[plane][0], kAcrossShift),
                                             _mm256_srai_epi32(sums[plane][1], kAcrossShift)));
  }
  return tables.steps * kStepOutputs;
}

// The taps of four outputs fit a window up to eight taps.
__attribute__((target("avx2"))) int CubicRowsWide(const std::uint8_t* u, const std::uint8_t* v,
                                                  const RowKernelTables& tables, std::int16_t* outU,
                                                  std::int16_t* outV) {
  switch (tables.pairs) {
    case 2:
      return CubicRowsWide<2>(u, v, tables, outU, outV);
    case 3:
      return CubicRowsWide<3>(u, v, tables, outU, outV);
    case 4:
      return CubicRowsWide<4>(u, v, tables, outU, outV);
    default:
      return 0;
  }
}

// As SplitPairs. Returns how many pairs it made.
__attribute__((target("avx2"))) int SplitPairsWide(const std::uint8_t* samples, int pairs, int shift,
                                                   std::int16_t* outU, std::int16_t* outV) {
  const __m256i low = _mm256_set1_epi16(0xff);
  const __m128i by = _mm_cvtsi32_si128(shift);
  int x = 0;
  // Each 16-bit word holds a pair, U in its low byte.
  for (; x + 16 <= pairs; x += 16) {
    const __m256i words = Load(samples + 2 * x);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outU + x), _mm256_sll_epi16(_mm256_and_si256(words, low), by));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outV + x), _mm256_sll_epi16(_mm256_srli_epi16(words, 8), by));
  }
  return x;
}

// The sums of U's and V's taps of two outputs, one in each lane, from
// blocks of eight samples at first and their weights.
__attribute__((target("avx2"), always_inline)) inline void DotWide(const std::int16_t* u, const std::int16_t* v,
                                                                   const int* first, const std::int16_t* weights,
                                                                   int blocks, __m256i& sumU, __m256i& sumV) {
  sumU = _mm256_setzero_si256();
  sumV = _mm256_setzero_si256();
  for (int block = 0; block < blocks; ++block) {
    const int at = kWideBlockTaps * block;
    const __m256i weight = Load(weights + std::ptrdiff_t{kVectorBytes / 2} * block);
    sumU = _mm256_add_epi32(sumU, _mm256_madd_epi16(Lanes(u + first[0] + at, u + first[1] + at), weight));
    sumV = _mm256_add_epi32(sumV, _mm256_madd_epi16(Lanes(v + first[0] + at, v + first[1] + at), weight));
  }
}

// Four vectors' sums added across their lanes: four outputs in each lane.
__attribute__((target("avx2"), always_inline)) inline __m256i OutputsOfFour(__m256i sum0, __m256i sum1, __m256i sum2,
                                                                            __m256i sum3) {
  const __m256i sums = _mm256_hadd_epi32(_mm256_hadd_epi32(sum0, sum1), _mm256_hadd_epi32(sum2, sum3));
  return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(kAcrossRounding)), kAcrossShift);
}

// Eight outputs of U and of V from four vectors of taps from first, four
// in each lane.
__attribute__((target("avx2"), always_inline)) inline void EightWide(const std::int16_t* u, const std::int16_t* v,
                                                                     const int* first, const std::int16_t* weights,
                                                                     int blocks, __m256i& outU, __m256i& outV) {
  const std::ptrdiff_t stride = std::ptrdiff_t{kVectorBytes / 2} * blocks;
  __m256i sumsU[kGroupOutputs], sumsV[kGroupOutputs];
  DotWide(u, v, first, weights, blocks, sumsU[0], sumsV[0]);
  DotWide(u, v, first + 2, weights + stride, blocks, sumsU[1], sumsV[1]);
  DotWide(u, v, first + 4, weights + 2 * stride, blocks, sumsU[2], sumsV[2]);
  DotWide(u, v, first + 6, weights + 3 * stride, blocks, sumsU[3], sumsV[3]);
  outU = OutputsOfFour(sumsU[0], sumsU[1], sumsU[2], sumsU[3]);
  outV = OutputsOfFour(sumsV[0], sumsV[1], sumsV[2], sumsV[3]);
}

// The widened cubic across U and V rows of 16-bit samples. Returns how
// many outputs it made.
__attribute__((target("avx2"))) int WideCubicRowsWide(const std::int16_t* u, const std::int16_t* v,
                                                      const WideCubicTables& tables, std::int16_t* outU,
                                                      std::int16_t* outV) {
  const int blocks = tables.blocks;
  // A step's first four vectors, then its other four: the first samples
  // and the weights of four vectors.
  constexpr int kFirstsOfFour = 2 * kGroupOutputs;
  const std::ptrdiff_t weightsOfFour = std::ptrdiff_t{kVectorBytes / 2} * kGroupOutputs * blocks;
  const int* first = tables.first.data();
  const std::int16_t* weights = tables.weights.data();
  for (int step = 0; step < tables.steps; ++step, first += 2 * kFirstsOfFour, weights += 2 * weightsOfFour) {
    __m256i lowU, lowV, highU, highV;
    EightWide(u, v, first, weights, blocks, lowU, lowV);
    EightWide(u, v, first + kFirstsOfFour, weights + weightsOfFour, blocks, highU, highV);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outU + step * kStepOutputs), _mm256_packs_epi32(lowU, highU));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outV + step * kStepOutputs), _mm256_packs_epi32(lowV, highV));
  }
  return tables.steps * kStepOutputs;
}

// Levels from RGB sums, 8 a level; the packing clamps them.
__attribute__((target("avx2"))) __m256i LevelsWide(__m256i sums) {
  return _mm256_srai_epi16(_mm256_adds_epi16(sums, _mm256_set1_epi16(4)), 3);
}

// Sixteen samples taken down the rows from row at.
__attribute__((target("avx2"))) __m256i DownWide(const std::int16_t* const* rows, const __m256i* spread, int count,
                                                 int at) {
  __m256i sum = _mm256_setzero_si256();
  for (int tap = 0; tap < count; ++tap)
    sum = _mm256_adds_epi16(sum, _mm256_mulhrs_epi16(Load(rows[tap] + at), spread[tap]));
  return sum;
}

// Thirty-two pixels a step, the last step through a buffer of its own when
// the row ends inside it. The rows and weights are copied first: a store
// through the byte pointer could otherwise change them for the compiler.
// The chroma rows hold a sample for each output. Rows whose start lies on
// 16 bytes are streamed past the caches; the caller fences them.
__attribute__((target("avx2"))) void RgbRowWide(const ChromaTaps& chroma, const std::uint8_t* luma, const RgbWeights& m,
                                                int outputs, std::uint8_t* out) {
  const std::int16_t* rows[2][kMostTapsDown];
  __m256i spread[kMostTapsDown];
  const int count = chroma.count;
  for (int tap = 0; tap < count; ++tap) {
    rows[0][tap] = chroma.rowsU[tap];
    rows[1][tap] = chroma.rowsV[tap];
    spread[tap] = _mm256_set1_epi16(chroma.weights[tap]);
  }
  const __m256i zero = _mm256_set1_epi16(kChromaZero);
  const __m256i black = _mm256_set1_epi16(m.black);
  const __m256i lumaWeight = _mm256_set1_epi16(m.luma);
  const __m256i red = _mm256_set1_epi16(m.redFromV);
  const __m256i greenU = _mm256_set1_epi16(m.greenFromU);
  const __m256i greenV = _mm256_set1_epi16(m.greenFromV);
  const __m256i blue = _mm256_set1_epi16(m.blueFromU);
  const __m256i opaque = _mm256_set1_epi16(0xff);
  // Within each lane, the eight bytes of one channel beside the other's.
  const __m256i pairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11,
                                         4, 12, 5, 13, 6, 14, 7, 15);
  const bool stream = reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
  alignas(32) std::uint8_t last[4 * kDownStep];
  for (int x = 0; x < outputs; x += kDownStep) {
    std::uint8_t* to = x + kDownStep <= outputs ? out + std::ptrdiff_t{4} * x : last;
    for (int half = 0; half < 2; ++half) {
      const int at = x + 16 * half;
      const __m256i u = _mm256_sub_epi16(DownWide(rows[0], spread, count, at), zero);
      const __m256i v = _mm256_sub_epi16(DownWide(rows[1], spread, count, at), zero);
      const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + at)));
      const __m256i y =
          _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_slli_epi16(samples, kDownFractionBits), black), lumaWeight);
      const __m256i b = LevelsWide(_mm256_adds_epi16(y, _mm256_mulhrs_epi16(u, blue)));
      const __m256i g = LevelsWide(
          _mm256_subs_epi16(_mm256_subs_epi16(y, _mm256_mulhrs_epi16(u, greenU)), _mm256_mulhrs_epi16(v, greenV)));
      const __m256i r = LevelsWide(_mm256_adds_epi16(y, _mm256_mulhrs_epi16(v, red)));
      const __m256i blueGreen = _mm256_shuffle_epi8(_mm256_packus_epi16(b, g), pairs);
      const __m256i redAlpha = _mm256_shuffle_epi8(_mm256_packus_epi16(r, opaque), pairs);
      const __m256i low = _mm256_unpacklo_epi16(blueGreen, redAlpha);
      const __m256i high = _mm256_unpackhi_epi16(blueGreen, redAlpha);
      if (to != last && stream) {
        auto* pixels = reinterpret_cast<__m128i*>(to + 64 * half);
        _mm_stream_si128(pixels, _mm256_castsi256_si128(low));
        _mm_stream_si128(pixels + 1, _mm256_castsi256_si128(high));
        _mm_stream_si128(pixels + 2, _mm256_extracti128_si256(low, 1));
        _mm_stream_si128(pixels + 3, _mm256_extracti128_si256(high, 1));
      } else {
        auto* pixels = reinterpret_cast<__m256i*>(to + 64 * half);
        _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(pixels + 1, _mm256_permute2x128_si256(low, high, 0x31));
      }
    }
    if (to == last) std::memcpy(out + std::ptrdiff_t{4} * x, last, std::size_t(outputs - x) * 4);
  }
}

// As DownWide, of four rows.
__attribute__((target("avx2"))) __m256i DownFourWide(const std::int16_t* const (&rows)[4], const __m256i (&weights)[4],
                                                     int at) {
  __m256i sum = _mm256_mulhrs_epi16(Load(rows[0] + at), weights[0]);
  sum = _mm256_adds_epi16(sum, _mm256_mulhrs_epi16(Load(rows[1] + at), weights[1]));
  sum = _mm256_adds_epi16(sum, _mm256_mulhrs_epi16(Load(rows[2] + at), weights[2]));
  return _mm256_adds_epi16(sum, _mm256_mulhrs_epi16(Load(rows[3] + at), weights[3]));
}

// A row at its own size, thirty-two pixels a step from the sixteen chroma
// samples that serve them, taken down by the cubic's four taps, with the
// products and sums of RgbRowWide: none comes near the limits of 16 bits,
// so they may be summed in another order, and each chroma sample's
// products are made once for its pair. Unpacking bytes and words within
// the lanes puts pixels 0-7 and 16-23 of a step in one vector and 8-15 and
// 24-31 in the other, so luma and chroma meet without crossing lanes until
// the pixels are stored. Rows whose start lies on 16 bytes are streamed
// past the caches, which a picture's worth of pixels would only flush; the
// caller fences them.
__attribute__((target("avx2"))) void RgbPairsRowWide(const ChromaTaps& chroma, const std::uint8_t* luma,
                                                     const RgbWeights& m, int outputs, std::uint8_t* out) {
  const std::int16_t* const rowsU[4] = {chroma.rowsU[0], chroma.rowsU[1], chroma.rowsU[2], chroma.rowsU[3]};
  const std::int16_t* const rowsV[4] = {chroma.rowsV[0], chroma.rowsV[1], chroma.rowsV[2], chroma.rowsV[3]};
  const __m256i weights[4] = {_mm256_set1_epi16(chroma.weights[0]), _mm256_set1_epi16(chroma.weights[1]),
                              _mm256_set1_epi16(chroma.weights[2]), _mm256_set1_epi16(chroma.weights[3])};
  const __m256i zero = _mm256_set1_epi16(kChromaZero);
  // Each luma sample beside 128, the pair weighted by 32 and by minus
  // black's 128ths: the sample's 32 a level less black.
  const __m256i lumaBeside = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i lumaTaps =
      _mm256_set1_epi16(static_cast<std::int16_t>(1 << kDownFractionBits | (-(m.black >> 7) & 0xff) << 8));
  const __m256i lumaWeight = _mm256_set1_epi16(m.luma);
  const __m256i red = _mm256_set1_epi16(m.redFromV);
  const __m256i greenU = _mm256_set1_epi16(m.greenFromU);
  const __m256i greenV = _mm256_set1_epi16(m.greenFromV);
  const __m256i blue = _mm256_set1_epi16(m.blueFromU);
  const __m256i rounding = _mm256_set1_epi16(4);  // LevelsWide's
  const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
  const bool stream = reinterpret_cast<std::uintptr_t>(out) % 16 == 0;
  alignas(32) std::uint8_t last[4 * kDownStep];
  for (int x = 0; x < outputs; x += kDownStep) {
    const bool whole = x + kDownStep <= outputs;
    std::uint8_t* to = whole ? out + std::ptrdiff_t{4} * x : last;
    const __m256i u = _mm256_sub_epi16(DownFourWide(rowsU, weights, x / 2), zero);
    const __m256i v = _mm256_sub_epi16(DownFourWide(rowsV, weights, x / 2), zero);
    const __m256i samples = Load(luma + x);
    const __m256i lumas[2] = {_mm256_maddubs_epi16(_mm256_unpacklo_epi8(samples, lumaBeside), lumaTaps),
                              _mm256_maddubs_epi16(_mm256_unpackhi_epi8(samples, lumaBeside), lumaTaps)};
    // Each chroma sample's share of its pair's colours, given to both.
    const __m256i fromU = _mm256_mulhrs_epi16(u, blue);
    const __m256i fromUV = _mm256_add_epi16(_mm256_mulhrs_epi16(u, greenU), _mm256_mulhrs_epi16(v, greenV));
    const __m256i fromV = _mm256_mulhrs_epi16(v, red);
    const __m256i blues[2] = {_mm256_unpacklo_epi16(fromU, fromU), _mm256_unpackhi_epi16(fromU, fromU)};
    const __m256i greens[2] = {_mm256_unpacklo_epi16(fromUV, fromUV), _mm256_unpackhi_epi16(fromUV, fromUV)};
    const __m256i reds[2] = {_mm256_unpacklo_epi16(fromV, fromV), _mm256_unpackhi_epi16(fromV, fromV)};
    __m256i b[2], g[2], r[2];
    for (int half = 0; half < 2; ++half) {
      const __m256i y = _mm256_add_epi16(_mm256_mulhrs_epi16(lumas[half], lumaWeight), rounding);
      b[half] = _mm256_srai_epi16(_mm256_add_epi16(y, blues[half]), 3);
      g[half] = _mm256_srai_epi16(_mm256_sub_epi16(y, greens[half]), 3);
      r[half] = _mm256_srai_epi16(_mm256_add_epi16(y, reds[half]), 3);
    }
    // Each channel's 32 bytes in the order of the pixels within each lane.
    const __m256i blueBytes = _mm256_packus_epi16(b[0], b[1]);
    const __m256i greenBytes = _mm256_packus_epi16(g[0], g[1]);
    const __m256i redBytes = _mm256_packus_epi16(r[0], r[1]);
    const __m256i blueGreen[2] = {_mm256_unpacklo_epi8(blueBytes, greenBytes),
                                  _mm256_unpackhi_epi8(blueBytes, greenBytes)};
    const __m256i redAlpha[2] = {_mm256_unpacklo_epi8(redBytes, opaque), _mm256_unpackhi_epi8(redBytes, opaque)};
    // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
    const __m256i quads[4] = {
        _mm256_unpacklo_epi16(blueGreen[0], redAlpha[0]), _mm256_unpackhi_epi16(blueGreen[0], redAlpha[0]),
        _mm256_unpacklo_epi16(blueGreen[1], redAlpha[1]), _mm256_unpackhi_epi16(blueGreen[1], redAlpha[1])};
    if (whole && stream) {
      auto* pixels = reinterpret_cast<__m128i*>(to);
      for (int k = 0; k < 4; ++k) {
        _mm_stream_si128(pixels + k, _mm256_castsi256_si128(quads[k]));
        _mm_stream_si128(pixels + 4 + k, _mm256_extracti128_si256(quads[k], 1));
      }
    } else {
      auto* pixels = reinterpret_cast<__m256i*>(to);
      _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(quads[0], quads[1], 0x20));
      _mm256_storeu_si256(pixels + 1, _mm256_permute2x128_si256(quads[2], quads[3], 0x20));
      _mm256_storeu_si256(pixels + 2, _mm256_permute2x128_si256(quads[0], quads[1], 0x31));
      _mm256_storeu_si256(pixels + 3, _mm256_permute2x128_si256(quads[2], quads[3], 0x31));
    }
    if (!whole) std::memcpy(out + std::ptrdiff_t{4} * x, last, std::size_t(outputs - x) * 4);
  }
}
#endif

// A chroma row's pairs' U and V apart as 16-bit samples, shifted up.
void SplitPairs(const std::uint8_t* samples, int pairs, int shift, bool vector, std::int16_t* outU,
                std::int16_t* outV) {
  int done = 0;
#if defined(__x86_64__)
  if (vector) done = SplitPairsWide(samples, pairs, shift, outU, outV);
#else
  (void)vector;
#endif
  for (int x = done; x < pairs; ++x) {
    outU[x] = static_cast<std::int16_t>(samples[2 * x] << shift);
    outV[x] = static_cast<std::int16_t>(samples[2 * x + 1] << shift);
  }
}

// One tap a sample, each output taking the input sample where it lies.
ScaleTaps SampleTaps(int length) {
  ScaleTaps taps;
  taps.size = 1;
  for (int i = 0; i < length; ++i) taps.first.push_back(i);
  taps.weights.assign(std::size_t(length), kUnit);
  return taps;
}

}  // namespace

ScaleTaps MakeCubicTaps(int inputLength, int outputLength) {
  const double widening = std::max(double(inputLength) / std::max(outputLength, 1), 1.0);
  return MakeTaps(inputLength, outputLength, 2 * static_cast<int>(std::ceil(2 * widening)), 2 * widening,
                  [widening](double distance) { return Cubic(distance / widening); });
}

ScaleTaps MakeBilinearTaps(int inputLength, int outputLength) {
  return MakeTaps(inputLength, outputLength, 2, 1.0,
                  [](double distance) { return std::max(1.0 - std::fabs(distance), 0.0); });
}

bool Nv12ScaledToArgb::Prepare(int width, int height, int toWidth, int toHeight) {
  if (width == width_ && height == height_ && toWidth == toWidth_ && toHeight == toHeight_) return ready_;
  width_ = width;
  height_ = height;
  toWidth_ = toWidth;
  toHeight_ = toHeight;
  pitch_ = (toWidth + kDownStep - 1) / kDownStep * kDownStep;
  const int chromaWidth = width / 2;
  lumaAcross_ = MakeBilinearTaps(width, toWidth);
  lumaDown_ = MakeBilinearTaps(height, toHeight);
  pairs_ = toWidth == width && toHeight == height;
  // At half the size each output has a chroma sample of its own, which the
  // cubic takes as it is.
  halved_ = 2 * toWidth == width && 2 * toHeight == height;
  chromaAsItLies_ = pairs_ || halved_;
  chromaAcross_ = MakeCubicTaps(chromaWidth, toWidth);
  chromaDown_ = halved_ ? SampleTaps(toHeight) : MakeCubicTaps(height / 2, toHeight);
  ready_ = lumaAcross_.size != 0 && lumaDown_.size != 0 && chromaAcross_.size != 0 && chromaDown_.size != 0 &&
           chromaDown_.size <= kMostTapsDown;
  if (!ready_) return false;
  lumaKernel_ = MakeBilinearKernel(lumaAcross_, width + kWindowBytes);
  chromaKernel_ = MakeCubicKernel(chromaAcross_, chromaWidth + kWindowBytes);
  // Shrinking chroma more than twice, the taps of four outputs span more
  // than a window.
  chromaWideKernel_ =
      chromaKernel_.steps * kStepOutputs >= toWidth ? WideCubicTables{} : MakeWideCubicKernel(chromaAcross_);
  lumaRow_.assign(std::size_t(width) + kWindowBytes, 0);
  chromaSamples_.assign((std::size_t(chromaWidth) + kWindowBytes) * 2, 0);
  chromaWords_.assign(vector_ && chromaWideKernel_.steps > 0 ? chromaSamples_.size() : 0, 0);
  chromaRows_.assign(std::size_t(chromaDown_.size) * 2 * std::size_t(pitch_), 0);
  held_.assign(std::size_t(chromaDown_.size), -1);
  lumaShown_.assign(std::size_t(pitch_), 0);
  return true;
}

Nv12ScaledToArgb::Nv12ScaledToArgb(Kernels kernels)
#if defined(__x86_64__)
    : vector_(kernels == Kernels::Fastest && HasAvx2()){}
#else
    : vector_(false) {
  (void)kernels;
}
#endif

      void Nv12ScaledToArgb::LumaRow(const std::uint8_t* luma, int lumaPitch, int y, std::uint8_t* out) {
  const std::uint8_t* first = luma + std::ptrdiff_t{lumaDown_.first[std::size_t(y)]} * lumaPitch;
  // Halved, each output takes the rounded average of its 2 x 2 samples.
  if (halved_) {
    libyuv::ScalePlane(first, lumaPitch, width_, 2, out, toWidth_, toWidth_, 1, libyuv::kFilterBox);
    return;
  }
  // libyuv takes the second row's share in 1/256, up to 255.
  const int second = (lumaDown_.weights[2 * std::size_t(y) + 1] + 32) >> 6;
  if (second == 256)
    libyuv::InterpolatePlane(first + lumaPitch, lumaPitch, first, lumaPitch, lumaRow_.data(), width_, width_, 1, 0);
  else
    libyuv::InterpolatePlane(first, lumaPitch, first + lumaPitch, lumaPitch, lumaRow_.data(), width_, width_, 1,
                             second);
  int done = 0;
#if defined(__x86_64__)
  if (vector_) done = std::min(BilinearRowWide(lumaRow_.data(), lumaKernel_, out), toWidth_);
#endif
  BilinearRow(lumaRow_.data(), lumaAcross_, done, toWidth_, out);
}

void Nv12ScaledToArgb::ChromaAcross(const std::uint8_t* chroma, int chromaPitch, int row) {
  const auto slot = std::size_t(row % chromaDown_.size);
  if (held_[slot] == row) return;
  const int chromaWidth = width_ / 2;
  std::int16_t* outU = chromaRows_.data() + slot * 2 * std::size_t(pitch_);
  std::int16_t* outV = outU + pitch_;
  held_[slot] = row;
  const std::uint8_t* samples = chroma + std::ptrdiff_t{row} * chromaPitch;
  if (chromaAsItLies_) return SplitPairs(samples, chromaWidth, kFractionBits, vector_, outU, outV);
#if defined(__x86_64__)
  if (vector_ && chromaWideKernel_.steps > 0) {
    std::int16_t* u = chromaWords_.data();
    std::int16_t* v = u + chromaWidth + kWindowBytes;
    SplitPairs(samples, chromaWidth, 0, vector_, u, v);
    WideCubicRowsWide(u, v, chromaWideKernel_, outU, outV);
    return;
  }
#endif
  std::uint8_t* u = chromaSamples_.data();
  std::uint8_t* v = u + chromaWidth + kWindowBytes;
  libyuv::SplitUVPlane(samples, chromaPitch, u, chromaWidth, v, chromaWidth, chromaWidth, 1);
  int done = 0;
#if defined(__x86_64__)
  if (vector_ && chromaKernel_.steps > 0) done = std::min(CubicRowsWide(u, v, chromaKernel_, outU, outV), toWidth_);
#endif
  CubicRow(u, chromaAcross_, done, toWidth_, outU);
  CubicRow(v, chromaAcross_, done, toWidth_, outV);
}

void Nv12ScaledToArgb::ConvertRow(int y, const std::uint8_t* luma, const RgbWeights& weights, std::uint8_t* out) {
  ChromaTaps taps;
  taps.count = chromaDown_.size;
  taps.weights = chromaDown_.weights.data() + std::ptrdiff_t{y} * taps.count;
  for (int tap = 0; tap < taps.count; ++tap) {
    const auto slot = std::size_t((chromaDown_.first[std::size_t(y)] + tap) % taps.count);
    taps.rowsU[tap] = chromaRows_.data() + slot * 2 * std::size_t(pitch_);
    taps.rowsV[tap] = taps.rowsU[tap] + pitch_;
  }
#if defined(__x86_64__)
  // At its own size the cubic takes four rows down.
  if (vector_ && pairs_ && taps.count == 4) return RgbPairsRowWide(taps, luma, weights, toWidth_, out);
  if (vector_ && !pairs_) return RgbRowWide(taps, luma, weights, toWidth_, out);
#endif
  RgbRow(taps, luma, weights, pairs_, 0, toWidth_, out);
}

bool Nv12ScaledToArgb::Convert(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma, int chromaPitch,
                               int width, int height, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                               int toWidth, int toHeight) {
  return ConvertRows(luma, lumaPitch, chroma, chromaPitch, width, height, meaning, out, outPitch, toWidth, toHeight, 0,
                     toHeight);
}

bool Nv12ScaledToArgb::ConvertRows(const std::uint8_t* luma, int lumaPitch, const std::uint8_t* chroma, int chromaPitch,
                                   int width, int height, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                                   int toWidth, int toHeight, int firstRow, int lastRow) {
  if (!Prepare(width, height, toWidth, toHeight) || firstRow < 0 || lastRow > toHeight) return false;
  // At its own size the luma rows are taken where they lie, when the
  // vector kernel reads no further than a row's own bytes.
  const bool lumaInPlace = width == toWidth && height == toHeight && toWidth % kDownStep == 0;
  const RgbWeights weights = WeightsOf(meaning);
  // The chroma rows held come from the picture of this call alone.
  std::fill(held_.begin(), held_.end(), -1);
  for (int y = firstRow; y < lastRow; ++y) {
    if (!lumaInPlace) LumaRow(luma, lumaPitch, y, lumaShown_.data());
    for (int tap = 0; tap < chromaDown_.size; ++tap)
      ChromaAcross(chroma, chromaPitch, chromaDown_.first[std::size_t(y)] + tap);
    ConvertRow(y, lumaInPlace ? luma + std::ptrdiff_t{y} * lumaPitch : lumaShown_.data(), weights,
               out + std::ptrdiff_t{y} * outPitch);
  }
#if defined(__x86_64__)
  // The rows streamed reach memory before the pixels are read.
  if (vector_) _mm_sfence();
#endif
  return true;
}

}  // namespace platform::gfx
