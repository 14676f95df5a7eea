/*
 * Scales 4:2:0 pictures and turns them into packed 32-bit RGB in one pass over the output rows.
 * For an output row, Convert fetches the source rows its column filter needs from ResampledRows,
 * which resamples a row across when it isn't held yet; RgbRowWide and RgbRow then combine those
 * rows downwards and apply the colour matrix. The AVX2 kernels take the leading outputs and the
 * scalar code the rest, so both must give the same values or a seam would show.
 * ConvertsScaledYuvToRgb has to accept the formats and sizes before Convert is called.
 */
#include "platform/codecsdk/engine/UccScaledYuvToRgb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/codecsdk/engine/UccScaleFilter.h"

namespace platform::codecsdk {

namespace {

struct YuvLayout {
  AVPixelFormat format;
  bool semiPlanar;
  bool vFirst;  // semi-planar: V in the even bytes
};

constexpr YuvLayout kLayouts[] = {
    {AV_PIX_FMT_YUV420P, false, false},
    {AV_PIX_FMT_NV12, true, false},
    {AV_PIX_FMT_NV21, true, true},
};

// Null for a format not in the table. Convert dereferences the result unchecked, relying on
// ConvertsScaledYuvToRgb having been asked first.
const YuvLayout* FindLayout(AVPixelFormat format) {
  for (const YuvLayout& layout : kLayouts)
    if (layout.format == format) return &layout;
  return nullptr;
}

// Bit positions of each component in a little-endian 32-bit pixel.
struct PixelOrder {
  AVPixelFormat format;
  int red;
  int green;
  int blue;
  int alpha;
};

// The first byte in memory is the low one, so BGRA has blue at bit 0 and red at bit 16.
constexpr PixelOrder kOrders[] = {
    {AV_PIX_FMT_BGRA, 16, 8, 0, 24},
    {AV_PIX_FMT_BGR0, 16, 8, 0, 24},  // its unused byte opaque, as libswscale writes it
    {AV_PIX_FMT_RGBA, 0, 8, 16, 24},
    {AV_PIX_FMT_ARGB, 8, 16, 24, 0},
};

const PixelOrder* FindOrder(AVPixelFormat format) {
  for (const PixelOrder& order : kOrders)
    if (order.format == format) return &order;
  return nullptr;
}

constexpr int kSmallestSide = 14;
// libswscale scales in more than one pass once a filter would take this
// many taps.
constexpr int kLargestOnePassTaps = 256 * 16 / 3;
constexpr int kAcrossUnit = 1 << 14;
constexpr int kDownUnit = 1 << 12;
// libswscale's filters keep to these multiples of taps on x86.
constexpr int kAcrossAlignment = 4;
constexpr int kDownAlignment = 2;
// Resampled samples keep 7 bits below the 8-bit level.
constexpr int kAcrossShift = 7;
// White resamples to 255 << 7 = 32640, just 127 below this limit, so a cubic's overshoot beside a
// bright edge has to be cut to fit 16 bits.
constexpr int kLargestSample = (1 << 15) - 1;
// Samples taken between rows keep 7 bits below the level, which leaves
// room in 32 bits for the RGB sums of a cubic's overshoot on samples far
// outside the video range.
constexpr int kDownShift = 12;
// Half of 2^kDownShift, added before the shift so that it rounds to nearest. The shift across has
// no such term and rounds down.
constexpr int kDownRounding = 1 << (kDownShift - 1);
constexpr int kLevelBits = 7;
// Chroma's neutral 128 at the scale of the sums down, before their shift. Starting a sum this much
// lower centres U and V on zero at no extra cost.
constexpr std::int32_t kChromaZero = std::int32_t{128} << (kLevelBits + kDownShift);
// RGB is worked out with 12-bit weights.
constexpr int kWeightBits = 12;
constexpr int kRgbShift = kLevelBits + kWeightBits;
constexpr std::int32_t kRgbRounding = std::int32_t{1} << (kRgbShift - 1);
// The vector kernels' reach across: eight bytes of samples per output,
// eight outputs a step.
constexpr int kVectorBytes = 8;
constexpr int kVectorOutputs = 8;

// The taps of libswscale's cubic from length samples down to toLength.
int DownscaleTaps(int length, int toLength) { return 1 + (4 * length + toLength - 1) / toLength; }

// How the taken-between samples become RGB, in 2^kWeightBits.
struct Matrix {
  // Black is 16 << 7 = 2048 for video range and 0 for full range.
  std::int32_t black;  // in the samples' units
  std::int32_t luma;
  std::int32_t redFromV;
  // Both green weights are held as positive numbers and subtracted where they are used.
  std::int32_t greenFromU;
  std::int32_t greenFromV;
  std::int32_t blueFromU;
};

std::int32_t Weight(double value) { return static_cast<std::int32_t>(std::lround(value * (1 << kWeightBits))); }

// The coefficients come in the order red from V, blue from U, green from U, green from V, which is
// not the order of Matrix's fields. One of 65536 stands for 1.0 and becomes 4096, or 3598 with
// full-range chroma.
Matrix MatrixOf(const YuvColour& colour) {
  constexpr double kVideoLumaScale = 255.0 / 219.0;
  // libswscale's coefficients hold video-range chroma; full-range chroma
  // spans more code values for the same colour.
  constexpr double kFullChromaScale = 224.0 / 255.0;
  constexpr double kCoefficientUnit = 65536;
  const double chroma = (colour.fullRange ? kFullChromaScale : 1.0) / kCoefficientUnit;
  const int* k = colour.coefficients;
  return {colour.fullRange ? 0 : std::int32_t{16} << kLevelBits,
          Weight(colour.fullRange ? 1.0 : kVideoLumaScale),
          Weight(k[0] * chroma),
          Weight(k[2] * chroma),
          Weight(k[3] * chroma),
          Weight(k[1] * chroma)};
}

// Video white, 235, gives (30080 - 2048) * 4769 = 133684608; with the rounding added and shifted
// by 19 that is 255. The clamp catches overshoot and colours outside RGB.
std::uint32_t Level(std::int32_t value) {
  return static_cast<std::uint32_t>(std::clamp((value + kRgbRounding) >> kRgbShift, 0, 255));
}

// y still includes the black level, while u and v arrive already centred on zero from Down.
std::uint32_t Pixel(std::int32_t y, std::int32_t u, std::int32_t v, const Matrix& m, const PixelOrder& order) {
  const std::int32_t luma = (y - m.black) * m.luma;
  return std::uint32_t{0xFF} << order.alpha | Level(luma + m.redFromV * v) << order.red |
         Level(luma - m.greenFromU * u - m.greenFromV * v) << order.green | Level(luma + m.blueFromU * u) << order.blue;
}

// Outputs from..to of one row resampled across, samples step bytes apart.
void Resample(const std::uint8_t* row, int step, const ScaleFilter& filter, int from, int to, std::int16_t* out) {
  for (int x = from; x < to; ++x) {
    const std::uint8_t* samples = row + std::ptrdiff_t{filter.first[static_cast<std::size_t>(x)]} * step;
    const std::int16_t* weights = filter.Of(x);
    int sum = 0;
    for (int tap = 0; tap < filter.size; ++tap) sum += samples[std::ptrdiff_t{tap} * step] * weights[tap];
    // Undershoot stays negative here; it is clamped once RGB has been worked out.
    out[x] = static_cast<std::int16_t>(std::min(sum >> kAcrossShift, kLargestSample));
  }
}

// A filter across with its weights widened to eight a output for the
// vector kernels, and how many outputs (from the first) they can take
// without reading beyond the row.
struct WideFilter {
  // Not owned: the filter must outlive this and stay where it is.
  const ScaleFilter* filter = nullptr;
  std::vector<std::int16_t> weights;
  int vectorOutputs = 0;
};

// pairs: the weights twice, for U and V of a semi-planar row.
WideFilter Widen(const ScaleFilter& filter, int inputLength, bool pairs) {
  WideFilter wide{&filter, {}, 0};
  // A kernel loads eight bytes per output: eight samples of a plane, or four pairs of a
  // semi-planar row.
  const int reach = pairs ? kVectorBytes / 2 : kVectorBytes;
  // A filter too long for one load leaves vectorOutputs at 0, so the scalar code does the whole
  // row.
  if (filter.size > reach) return wide;
  const auto outputs = static_cast<int>(filter.first.size());
  // Zeros fill the places after the real taps, so the extra samples loaded add nothing to the sum.
  wide.weights.assign(static_cast<std::size_t>(outputs) * kVectorBytes, 0);
  int fits = 0;
  for (int x = 0; x < outputs; ++x) {
    std::int16_t* to = wide.weights.data() + std::ptrdiff_t{x} * kVectorBytes;
    for (int tap = 0; tap < filter.size; ++tap) {
      to[tap] = filter.Of(x)[tap];
      if (pairs) to[tap + reach] = filter.Of(x)[tap];
    }
    // The load has to end inside the row even where its last weights are zero. First samples don't
    // go backwards, so when one output fits, those before it do too.
    if (filter.first[static_cast<std::size_t>(x)] + reach <= inputLength) fits = x + 1;
  }
  // Whole steps of eight: if 1275 outputs fit, the kernels take 1272 and Resample does the rest.
  wide.vectorOutputs = fits / kVectorOutputs * kVectorOutputs;
  return wide;
}

#if defined(__x86_64__)
// The kernels marked for AVX2 may run only when this holds. The processor is asked once.
bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}

// Sixteen 16-bit samples, the eight from first in the low 128-bit half and the eight from second
// in the high half.
__attribute__((target("avx2"))) __m256i EightBytePairs(const std::uint8_t* first, const std::uint8_t* second) {
  const __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
  return _mm256_cvtepu8_epi16(both);
}

// The same shift and upper limit as Resample applies; change them together.
__attribute__((target("avx2"))) __m256i Cut(__m256i sums) {
  return _mm256_min_epi32(_mm256_srai_epi32(sums, kAcrossShift), _mm256_set1_epi32(kLargestSample));
}

// Eight outputs a step, each from the eight bytes from its first sample.
__attribute__((target("avx2"))) void ResampleWide(const std::uint8_t* row, const WideFilter& wide, std::int16_t* out) {
  const int* first = wide.filter->first.data();
  const std::int16_t* weights = wide.weights.data();
  // The horizontal adds work within 128-bit halves and leave the outputs as 0 2 4 6 | 1 3 5 7;
  // this puts them in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (int x = 0; x < wide.vectorOutputs; x += kVectorOutputs) {
    __m256i products[4];
    for (int k = 0; k < 4; ++k)
      products[k] = _mm256_madd_epi16(
          EightBytePairs(row + first[x + 2 * k], row + first[x + 2 * k + 1]),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + std::ptrdiff_t{x + 2 * k} * kVectorBytes)));
    const __m256i sums =
        _mm256_hadd_epi32(_mm256_hadd_epi32(products[0], products[1]), _mm256_hadd_epi32(products[2], products[3]));
    const __m256i inOrder = _mm256_permutevar8x32_epi32(Cut(sums), order);
    // Packing a register with itself doubles each half's four values; 0x08 picks the first copy
    // from either half to make eight in a row.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(inOrder, inOrder), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(packed));
  }
}

// Semi-planar: eight outputs of both components a step, each from the four
// sample pairs from its first.
__attribute__((target("avx2"))) void ResamplePairsWide(const std::uint8_t* row, const WideFilter& wide,
                                                       std::int16_t* even, std::int16_t* odd) {
  const int* first = wide.filter->first.data();
  const std::int16_t* weights = wide.weights.data();
  // Splits each output's four pairs into four even bytes and then four odd ones, which the weights
  // that Widen stored twice then multiply.
  const __m128i apart = _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15);
  // After one horizontal add the sums lie as E0 O0 E2 O2 | E1 O1 E3 O3; this gathers E0 to E3 in
  // the low half and O0 to O3 in the high.
  const __m256i order = _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7);
  for (int x = 0; x < wide.vectorOutputs; x += kVectorOutputs) {
    __m256i halves[2];
    for (int half = 0; half < 2; ++half) {
      __m256i products[2];
      for (int k = 0; k < 2; ++k) {
        const int at = x + 4 * half + 2 * k;
        const __m128i both = _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 2 * std::ptrdiff_t{first[at]})),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 2 * std::ptrdiff_t{first[at + 1]})));
        products[k] = _mm256_madd_epi16(
            _mm256_cvtepu8_epi16(_mm_shuffle_epi8(both, apart)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + std::ptrdiff_t{at} * kVectorBytes)));
      }
      halves[half] = _mm256_permutevar8x32_epi32(Cut(_mm256_hadd_epi32(products[0], products[1])), order);
    }
    // Packing works by halves as well, so the low half ends up with the eight even results and the
    // high half with the eight odd ones, ready to store without another reordering.
    const __m256i packed = _mm256_packs_epi32(halves[0], halves[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(even + x), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(odd + x), _mm256_extracti128_si256(packed, 1));
  }
}
#endif

// The kernel writes the first vectorOutputs results and Resample goes on from there, or does the
// whole row without AVX2.
void ResampleRow(const std::uint8_t* row, const WideFilter& wide, int outputs, std::int16_t* out) {
  int done = 0;
#if defined(__x86_64__)
  if (HasWideVectors()) {
    ResampleWide(row, wide, out);
    done = wide.vectorOutputs;
  }
#endif
  Resample(row, 1, *wide.filter, done, outputs, out);
}

void ResamplePairs(const std::uint8_t* row, const WideFilter& wide, int outputs, std::int16_t* even,
                   std::int16_t* odd) {
  int done = 0;
#if defined(__x86_64__)
  if (HasWideVectors()) {
    ResamplePairsWide(row, wide, even, odd);
    done = wide.vectorOutputs;
  }
#endif
  Resample(row, 2, *wide.filter, done, outputs, even);
  // One byte on, the same filter reads the other component.
  Resample(row + 1, 2, *wide.filter, done, outputs, odd);
}

// The last rows resampled across, as many as a row down takes, each
// resampled once.
class ResampledRows {
 public:
  // slots must be at least the number of consecutive rows in use at once, or a later row would
  // overwrite one still needed. The callers pass the column filter's size.
  ResampledRows(int slots, int width, int components)
      : slots_(slots),
        components_(components),
        rows_(static_cast<std::size_t>(slots * components)),
        held_(static_cast<std::size_t>(slots), -1) {
    // The buffers keep their size from here on, so pointers from Row stay valid; what they point
    // at changes when the slot is reused.
    for (std::vector<std::int16_t>& row : rows_) row.resize(static_cast<std::size_t>(width + kVectorOutputs));
  }

  // Component of source row row, made by make(row, components...) when
  // not held.
  template <typename Make>
  const std::int16_t* Row(int row, int component, const Make& make) {
    // A ring: with 8 slots, row 8 goes where row 0 was. The row must not be negative, which
    // FoldEnds sees to for the filters' first rows.
    const auto slot = static_cast<std::size_t>(row % slots_);
    if (held_[slot] != row) {
      // Both components are made in one call, so asking for V after U finds the row held. With a
      // single component the two pointers are the same and make should write through one of them.
      make(row, rows_[slot * static_cast<std::size_t>(components_)].data(),
           rows_[slot * static_cast<std::size_t>(components_) + static_cast<std::size_t>(components_ - 1)].data());
      held_[slot] = row;
    }
    return rows_[slot * static_cast<std::size_t>(components_) + static_cast<std::size_t>(component)].data();
  }

 private:
  int slots_;
  int components_;
  std::vector<std::vector<std::int16_t>> rows_;
  std::vector<int> held_;
};

// One output row's taps down: the rows and their weights.
// The rows are one more than the count when it is odd, the last one with
// no weight, so that the vector kernel takes them in pairs; pairs holds the
// weights two to a 32-bit word, the earlier row's in the low half.
struct Taps {
  // The pointers aim into ResampledRows' buffers and hold for one output row, until the next one's
  // rows are fetched.
  const std::int16_t* const* rows;
  const std::int16_t* weights;
  int count;
  const std::int32_t* pairs;
};

// Each output's weights two to a word, for Taps.
std::vector<std::int32_t> PairedWeights(const ScaleFilter& filter) {
  // Rounded up, so an odd count gets a last word whose high half is zero. MakeCubicFilter keeps
  // column filters even except for the single tap of an unscaled height.
  const int pairs = (filter.size + 1) / 2;
  std::vector<std::int32_t> paired(filter.first.size() * static_cast<std::size_t>(pairs));
  for (std::size_t i = 0; i < filter.first.size(); ++i)
    for (int k = 0; k < pairs; ++k) {
      const std::int16_t* weights = filter.Of(static_cast<int>(i));
      // Through 16 unsigned bits, so that a negative weight's sign doesn't spill into its
      // neighbour: -100 and 4196 pair up as 0x1064FF9C.
      const auto low = static_cast<std::uint16_t>(weights[2 * k]);
      const auto high = static_cast<std::uint16_t>(2 * k + 1 < filter.size ? weights[2 * k + 1] : 0);
      paired[i * static_cast<std::size_t>(pairs) + static_cast<std::size_t>(k)] =
          static_cast<std::int32_t>(std::uint32_t{high} << 16 | low);
    }
  return paired;
}

// start carries the rounding and, for chroma, the shift of neutral to zero. The weights sum to
// 2^12, so the result is back at 7 bits below the level.
std::int32_t Down(const Taps& taps, int x, std::int32_t start) {
  std::int32_t sum = start;
  for (int tap = 0; tap < taps.count; ++tap) sum += taps.rows[tap][x] * taps.weights[tap];
  return sum >> kDownShift;
}

// Covers the columns from..to, so it can finish what RgbRowWide leaves or do a whole row.
void RgbRow(const Taps& luma, const Taps& u, const Taps& v, const Matrix& matrix, const PixelOrder& order, int from,
            int to, std::uint8_t* pixels) {
  for (int x = from; x < to; ++x) {
    const std::uint32_t pixel = Pixel(Down(luma, x, kDownRounding), Down(u, x, kDownRounding - kChromaZero),
                                      Down(v, x, kDownRounding - kChromaZero), matrix, order);
    std::memcpy(pixels + std::ptrdiff_t{4} * x, &pixel, sizeof pixel);
  }
}

#if defined(__x86_64__)
// Sixteen samples taken between rows, two rows at a time: samples 0-3 and
// 8-11 in low, 4-7 and 12-15 in high, as the 128-bit halves pair them.
struct Sixteen {
  __m256i low;
  __m256i high;
};

__attribute__((target("avx2"), always_inline)) inline Sixteen DownWide(const Taps& taps, int x, __m256i start) {
  __m256i low = start;
  __m256i high = start;
  // Two rows a turn: this reads rows[tap + 1] even when count is odd, which is why Taps needs the
  // extra row.
  for (int tap = 0; tap < taps.count; tap += 2) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.rows[tap] + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.rows[tap + 1] + x));
    const __m256i weights = _mm256_set1_epi32(taps.pairs[tap / 2]);
    // Interleaving puts a sample of a beside the one below it in b, so that one multiply-add
    // weighs both by the low and high halves of the pair.
    low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights));
    high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights));
  }
  return {_mm256_srai_epi32(low, kDownShift), _mm256_srai_epi32(high, kDownShift)};
}

__attribute__((target("avx2"), always_inline)) inline __m256i LevelsWide(__m256i value) {
  const __m256i level = _mm256_srai_epi32(_mm256_add_epi32(value, _mm256_set1_epi32(kRgbRounding)), kRgbShift);
  return _mm256_min_epi32(_mm256_max_epi32(level, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Place(__m256i levels, int bit) {
  return _mm256_sll_epi32(levels, _mm_cvtsi32_si128(bit));
}

// Unlike Pixel, this expects the black level to be gone from y already; RgbRowWide takes it off in
// the starting value.
__attribute__((target("avx2"), always_inline)) inline __m256i PixelsWide(__m256i y, __m256i u, __m256i v,
                                                                         const Matrix& m, const PixelOrder& order) {
  const __m256i luma = _mm256_mullo_epi32(y, _mm256_set1_epi32(m.luma));
  const __m256i red = _mm256_add_epi32(luma, _mm256_mullo_epi32(v, _mm256_set1_epi32(m.redFromV)));
  const __m256i green = _mm256_sub_epi32(_mm256_sub_epi32(luma, _mm256_mullo_epi32(u, _mm256_set1_epi32(m.greenFromU))),
                                         _mm256_mullo_epi32(v, _mm256_set1_epi32(m.greenFromV)));
  const __m256i blue = _mm256_add_epi32(luma, _mm256_mullo_epi32(u, _mm256_set1_epi32(m.blueFromU)));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(std::uint32_t{0xFF} << order.alpha));
  return _mm256_or_si256(_mm256_or_si256(alpha, Place(LevelsWide(red), order.red)),
                         _mm256_or_si256(Place(LevelsWide(green), order.green), Place(LevelsWide(blue), order.blue)));
}

// Sixteen pixels a step; returns how many it wrote.
__attribute__((target("avx2"))) int RgbRowWide(const Taps& luma, const Taps& u, const Taps& v, const Matrix& m,
                                               const PixelOrder& order, int to, std::uint8_t* pixels) {
  constexpr int kStep = 2 * kVectorOutputs;
  // Black at the sums' scale is a whole multiple of 2^12, so taking it off before the shift gives
  // exactly what Pixel gets by taking it off afterwards.
  const __m256i lumaStart = _mm256_set1_epi32(kDownRounding - m.black * (1 << kDownShift));
  const __m256i chromaStart = _mm256_set1_epi32(kDownRounding - kChromaZero);
  int x = 0;
  // Stops before a step that would pass the row's end; the caller does the last columns, up to 15
  // of them.
  for (; x + kStep <= to; x += kStep) {
    const Sixteen y = DownWide(luma, x, lumaStart);
    const Sixteen cu = DownWide(u, x, chromaStart);
    const Sixteen cv = DownWide(v, x, chromaStart);
    const __m256i low = PixelsWide(y.low, cu.low, cv.low, m, order);
    const __m256i high = PixelsWide(y.high, cu.high, cv.high, m, order);
    auto* out = reinterpret_cast<__m256i*>(pixels + std::ptrdiff_t{4} * x);
    // low holds pixels 0-3 and 8-11 and high 4-7 and 12-15, so joining the low halves gives 0-7
    // and the high halves 8-15.
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(low, high, 0x31));
  }
  return x;
}
#endif

}  // namespace

bool ConvertsScaledYuvToRgb(AVPixelFormat source, AVPixelFormat destination, int width, int height, int toWidth,
                            int toHeight) {
  // Both directions are checked, since either filter could grow too long. The tap count 1 + 4 *
  // ratio, rounded up, must stay below 1365, so a side may shrink by up to 340.75 times; an
  // upscale counts at most 5 and passes.
  return FindLayout(source) && FindOrder(destination) &&
         std::min({width, height, toWidth, toHeight}) >= kSmallestSide &&
         std::max(DownscaleTaps(width, toWidth), DownscaleTaps(height, toHeight)) < kLargestOnePassTaps;
}

// The taps of one pair of sizes.
struct ScaledYuvToRgb::Filters {
  // Chroma is scaled straight to the full output size from its own halved one, rounded up: a width
  // of 1919 has 960 chroma samples. The widened and paired forms are built from filters
  // initialised before them, so the members must keep their order of declaration.
  Filters(bool semiPlanarSource, int fromWidth, int fromHeight, int outWidth, int outHeight)
      : semiPlanar(semiPlanarSource),
        width(fromWidth),
        height(fromHeight),
        toWidth(outWidth),
        toHeight(outHeight),
        across(MakeCubicFilter(fromWidth, outWidth, kAcrossUnit, kAcrossAlignment)),
        chromaAcross(MakeCubicFilter((fromWidth + 1) / 2, outWidth, kAcrossUnit, kAcrossAlignment)),
        down(MakeCubicFilter(fromHeight, outHeight, kDownUnit, kDownAlignment)),
        chromaDown(MakeCubicFilter((fromHeight + 1) / 2, outHeight, kDownUnit, kDownAlignment)),
        wideAcross(Widen(across, fromWidth, false)),
        wideChroma(Widen(chromaAcross, (fromWidth + 1) / 2, semiPlanarSource)),
        lumaPairs(PairedWeights(down)),
        chromaPairs(PairedWeights(chromaDown)) {}

  // Compares whatever the taps depend on. Colour and destination format aren't among it, so they
  // may change from call to call without a rebuild.
  bool For(bool semiPlanarSource, int fromWidth, int fromHeight, int outWidth, int outHeight) const {
    return semiPlanar == semiPlanarSource && width == fromWidth && height == fromHeight && toWidth == outWidth &&
           toHeight == outHeight;
  }

  const bool semiPlanar;
  const int width;
  const int height;
  const int toWidth;
  const int toHeight;
  const ScaleFilter across;
  const ScaleFilter chromaAcross;
  const ScaleFilter down;
  const ScaleFilter chromaDown;
  // Points at its neighbour above, so a copied Filters would still point into the original.
  const WideFilter wideAcross;  // holds across
  const WideFilter wideChroma;  // holds chromaAcross
  const std::vector<std::int32_t> lumaPairs;
  const std::vector<std::int32_t> chromaPairs;
};

// Defined here, where Filters is complete, because the pointer that owns it needs the whole type
// to destroy it.
ScaledYuvToRgb::ScaledYuvToRgb() = default;
ScaledYuvToRgb::~ScaledYuvToRgb() = default;

void ScaledYuvToRgb::Convert(const SwsPicture& picture, AVPixelFormat source, const YuvColour& colour, int width,
                             int height, std::uint8_t* pixels, std::int32_t stride, AVPixelFormat destination,
                             int toWidth, int toHeight) {
  const YuvLayout& layout = *FindLayout(source);
  const PixelOrder& order = *FindOrder(destination);
  const Matrix matrix = MatrixOf(colour);
  // Building the taps is worth avoiding for a run of pictures of one size, so they last until a
  // size or the chroma layout changes. This alters the object, so calls on the same one must not
  // overlap.
  if (!filters_ || !filters_->For(layout.semiPlanar, width, height, toWidth, toHeight))
    filters_ = std::make_unique<const Filters>(layout.semiPlanar, width, height, toWidth, toHeight);
  const ScaleFilter& down = filters_->down;
  const ScaleFilter& chromaDown = filters_->chromaDown;
  const WideFilter& wideAcross = filters_->wideAcross;
  const WideFilter& wideChroma = filters_->wideChroma;
  const std::vector<std::int32_t>& lumaPairs = filters_->lumaPairs;
  const std::vector<std::int32_t>& chromaPairs = filters_->chromaPairs;

  const auto plane = [&](int index, int row) {
    return picture.data[index] + std::ptrdiff_t{row} * picture.linesize[index];
  };
  // The second buffer is the same as the first for one component, and is left alone.
  const auto makeLuma = [&](int row, std::int16_t* out, std::int16_t*) {
    ResampleRow(plane(0, row), wideAcross, toWidth, out);
  };
  const auto makeChroma = [&](int row, std::int16_t* u, std::int16_t* v) {
    if (layout.semiPlanar) {
      // The even bytes go to the first buffer given, so NV21, with V first, swaps the two.
      ResamplePairs(plane(1, row), wideChroma, toWidth, layout.vFirst ? v : u, layout.vFirst ? u : v);
    } else {
      ResampleRow(plane(1, row), wideChroma, toWidth, u);
      ResampleRow(plane(2, row), wideChroma, toWidth, v);
    }
  };
  // As many slots as the filter has taps: the rows of one output row are consecutive and so fall
  // in different slots.
  ResampledRows lumaRows(down.size, toWidth, 1);
  ResampledRows chromaRows(chromaDown.size, toWidth, 2);
  // Rounds up, to make room for the extra row of an odd filter: 1 becomes 2 and 6 stays 6.
  const auto even = [](int count) { return static_cast<std::size_t>((count + 1) / 2 * 2); };
  std::vector<const std::int16_t*> lumaTaps(even(down.size));
  std::vector<const std::int16_t*> uTaps(even(chromaDown.size));
  std::vector<const std::int16_t*> vTaps(even(chromaDown.size));
  for (int y = 0; y < toHeight; ++y) {
    std::uint8_t* row = pixels + std::ptrdiff_t{y} * stride;
    // Rows in order, so that each one's slot is free by the time it comes.
    const int lumaFirst = down.first[static_cast<std::size_t>(y)];
    for (int tap = 0; tap < down.size; ++tap)
      lumaTaps[static_cast<std::size_t>(tap)] = lumaRows.Row(lumaFirst + tap, 0, makeLuma);
    // For an odd size this fills the extra place with a readable row, whose weight is zero; for an
    // even one it stores the last row over itself.
    lumaTaps.back() = lumaTaps[static_cast<std::size_t>(down.size - 1)];
    const int chromaFirst = chromaDown.first[static_cast<std::size_t>(y)];
    for (int tap = 0; tap < chromaDown.size; ++tap) {
      // This call resamples U and V together when the row is new; the next line just looks V up.
      uTaps[static_cast<std::size_t>(tap)] = chromaRows.Row(chromaFirst + tap, 0, makeChroma);
      vTaps[static_cast<std::size_t>(tap)] = chromaRows.Row(chromaFirst + tap, 1, makeChroma);
    }
    uTaps.back() = uTaps[static_cast<std::size_t>(chromaDown.size - 1)];
    vTaps.back() = vTaps[static_cast<std::size_t>(chromaDown.size - 1)];
    const auto pairsOf = [](const std::vector<std::int32_t>& pairs, const ScaleFilter& filter, int output) {
      // Must step by the same number of words per output as PairedWeights wrote.
      return pairs.data() + std::ptrdiff_t{output} * ((filter.size + 1) / 2);
    };
    const Taps luma{lumaTaps.data(), down.Of(y), down.size, pairsOf(lumaPairs, down, y)};
    const Taps u{uTaps.data(), chromaDown.Of(y), chromaDown.size, pairsOf(chromaPairs, chromaDown, y)};
    const Taps v{vTaps.data(), chromaDown.Of(y), chromaDown.size, pairsOf(chromaPairs, chromaDown, y)};
    int done = 0;
#if defined(__x86_64__)
    if (HasWideVectors()) {
      done = RgbRowWide(luma, u, v, matrix, order, toWidth, row);
    }
#endif
    // Goes on where the kernel stopped; done is still 0 where AVX2 is missing.
    RgbRow(luma, u, v, matrix, order, done, toWidth, row);
  }
}

}  // namespace platform::codecsdk
