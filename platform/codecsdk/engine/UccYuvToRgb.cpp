#include "platform/codecsdk/engine/UccYuvToRgb.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/ipp/WideVectorClones.h"

namespace platform::codecsdk {

namespace {

enum class Samples { Planar, SemiPlanar, Packed };

struct YuvLayout {
  AVPixelFormat format;
  Samples samples;
  int across;  // pixels per chroma sample along a row
  int down;    // rows per chroma row
  // Packed: the byte of the first luma sample in each group of four; U and
  // V: their byte in each pair (semi-planar) or group (packed).
  int lumaByte;
  int uByte;
  int vByte;
};

constexpr YuvLayout kLayouts[] = {
    {AV_PIX_FMT_YUV420P, Samples::Planar, 2, 2, 0, 0, 0},  {AV_PIX_FMT_YUV422P, Samples::Planar, 2, 1, 0, 0, 0},
    {AV_PIX_FMT_YUV444P, Samples::Planar, 1, 1, 0, 0, 0},  {AV_PIX_FMT_NV12, Samples::SemiPlanar, 2, 2, 0, 0, 1},
    {AV_PIX_FMT_NV21, Samples::SemiPlanar, 2, 2, 0, 1, 0}, {AV_PIX_FMT_YUYV422, Samples::Packed, 2, 1, 0, 1, 3},
    {AV_PIX_FMT_UYVY422, Samples::Packed, 2, 1, 1, 0, 2},  {AV_PIX_FMT_YVYU422, Samples::Packed, 2, 1, 0, 3, 1},
};

const YuvLayout* FindLayout(AVPixelFormat format) {
  for (const YuvLayout& layout : kLayouts)
    if (layout.format == format) return &layout;
  return nullptr;
}

// libswscale's bicubic (B = 0, C = 0.6) at a quarter and three quarters of a
// sample from the two nearest samples, in 320ths: doubling centred chroma,
// a pixel takes the sample a quarter away (279), the one three quarters
// away (77) and the two beyond them (-27 and -9).
constexpr int kCubicDenominator = 320;
// The four samples from the one two before the pixel's own sample: the
// first pixel of each pair, then the second one from one sample before.
constexpr std::array<float, 4> kFirstOfPair{-9.0F / kCubicDenominator, 77.0F / kCubicDenominator,
                                            279.0F / kCubicDenominator, -27.0F / kCubicDenominator};
constexpr std::array<float, 4> kSecondOfPair{-27.0F / kCubicDenominator, 279.0F / kCubicDenominator,
                                             77.0F / kCubicDenominator, -9.0F / kCubicDenominator};
// Samples repeated beyond each end of a chroma row, for the cubic's reach.
constexpr int kReach = 2;
// The fewest pixels each way whose chroma libswscale doubles with the full
// cubic.
constexpr int kSmallestWidth = 14;

constexpr float kChromaZero = 128;
// The range of libswscale's 15-bit intermediate samples.
constexpr float kChromaFloor = -32768.0F / 128.0F;
constexpr float kChromaCeiling = 32767.0F / 128.0F;
constexpr float kVideoBlack = 16;
constexpr float kVideoLumaScale = 255.0F / 219.0F;
// libswscale's coefficients hold video-range chroma; full-range chroma
// spans more code values for the same colour.
constexpr float kFullChromaScale = 224.0F / 255.0F;
constexpr float kCoefficientUnit = 65536;

// The planes of one picture's samples.
struct SampleRows {
  const SwsPicture& picture;
  const YuvLayout& layout;

  const std::uint8_t* Luma(int row) const {
    const std::uint8_t* start = picture.data[0] + std::ptrdiff_t{row} * picture.linesize[0];
    return layout.samples == Samples::Packed ? start + layout.lumaByte : start;
  }

  // U (v false) or V of chroma row row.
  const std::uint8_t* Chroma(int row, bool v) const {
    const int plane = layout.samples == Samples::Packed ? 0 : layout.samples == Samples::Planar && v ? 2 : 1;
    const std::uint8_t* start = picture.data[plane] + std::ptrdiff_t{row} * picture.linesize[plane];
    return layout.samples == Samples::Planar ? start : start + (v ? layout.vByte : layout.uByte);
  }
};

// The luma of a row as levels of full-range RGB.
template <int Step>
CLONED_FOR_WIDE_VECTORS void LumaRow(const std::uint8_t* samples, float black, float scale, int width, float* out) {
  for (int x = 0; x < width; ++x) out[x] = (samples[std::ptrdiff_t{x} * Step] - black) * scale;
}

// One chroma row's samples of one component, with kReach samples repeated
// at each end.
template <int Step>
CLONED_FOR_WIDE_VECTORS void ChromaSamples(const std::uint8_t* row, int chromaWidth, float* samples) {
  float* out = samples + kReach;
  for (int k = 0; k < chromaWidth; ++k) out[k] = row[std::ptrdiff_t{k} * Step];
  std::fill(samples, out, out[0]);
  std::fill(out + chromaWidth, out + chromaWidth + kReach, out[chromaWidth - 1]);
}

// The cubic's weights of the four samples from the pixel's first one near
// the start of a row, as libswscale places its window there: a first pixel
// of a pair in the first two leaves its farthest sample out, and the
// weights are taken in proportion again. Samples beyond either end repeat
// the end's.
std::array<float, 4> WeightsNearStart(bool firstOfPair, int pair) {
  std::array<float, 4> weights = firstOfPair ? kFirstOfPair : kSecondOfPair;
  if (!firstOfPair || pair >= kReach) return weights;
  const float kept = 1 - weights[0];
  weights[0] = 0;
  for (float& weight : weights) weight /= kept;
  return weights;
}

// The chroma of a pixel from the samples (count of them) from first, with
// weights; samples beyond either end repeat the end's.
float AtEnds(const float* samples, int count, int first, const std::array<float, 4>& weights) {
  float sum = 0;
  for (int tap = 0; tap < 4; ++tap)
    sum += weights[static_cast<std::size_t>(tap)] * samples[std::clamp(first + tap, 0, count - 1)];
  return sum;
}

// The chroma of each pixel of a row from its chroma samples (count of them,
// kReach more at each end for the cubic to read), less the zero of chroma.
// Like libswscale's exact path, chroma is doubled before it is taken
// between rows, and a cubic's overshoot beyond its 15-bit samples is cut
// there.
CLONED_FOR_WIDE_VECTORS void PixelChroma(const float* samples, int count, int across, int width, float* pixels) {
  const float* at = samples + kReach;
  if (across == 1) {
    for (int x = 0; x < width; ++x) pixels[x] = at[x] - kChromaZero;
    return;
  }
  const int pairs = (width + 1) / 2;
  for (int k = 0; k < pairs; ++k) {
    const float first = kFirstOfPair[0] * at[k - 2] + kFirstOfPair[1] * at[k - 1] + kFirstOfPair[2] * at[k] +
                        kFirstOfPair[3] * at[k + 1];
    const float second = kSecondOfPair[0] * at[k - 1] + kSecondOfPair[1] * at[k] + kSecondOfPair[2] * at[k + 1] +
                         kSecondOfPair[3] * at[k + 2];
    pixels[2 * k] = first;
    pixels[2 * k + 1] = second;
  }
  // The pairs whose cubics reach beyond an end.
  for (int k = 0; k < pairs; ++k) {
    if (k == kReach && pairs - kReach > k) k = pairs - kReach;
    pixels[2 * k] = AtEnds(at, count, k - 2, WeightsNearStart(true, k));
    pixels[2 * k + 1] = AtEnds(at, count, k - 1, WeightsNearStart(false, k));
  }
  // A pass of its own, which becomes vector code as long as what it clamps
  // is a value of its own.
  for (int x = 0; x < 2 * pairs; ++x)
    pixels[x] = std::clamp(pixels[x] - kChromaZero, kChromaFloor - kChromaZero, kChromaCeiling - kChromaZero);
}

// The chroma of a picture row between four rows of pixel chroma.
CLONED_FOR_WIDE_VECTORS void BetweenRows(const float* const rows[4], const std::array<float, 4>& weights, int width,
                                         float* pixels) {
  const float w0 = weights[0];
  const float w1 = weights[1];
  const float w2 = weights[2];
  const float w3 = weights[3];
  for (int x = 0; x < width; ++x) pixels[x] = w0 * rows[0][x] + w1 * rows[1][x] + w2 * rows[2][x] + w3 * rows[3][x];
}

// Through a signed conversion, which vector units have.
std::uint32_t Level(float value) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(value + 0.5F, 0.0F, 255.0F)));
}

// How a YUV row becomes RGB.
struct Matrix {
  float redFromV;
  float greenFromU;
  float greenFromV;
  float blueFromU;
};

// One row of little-endian 32-bit pixels with each component at its bit
// position and alpha opaque.
template <int Red, int Green, int Blue, int Alpha>
CLONED_FOR_WIDE_VECTORS void RgbRow(const float* luma, const float* u, const float* v, const Matrix& matrix, int width,
                                    std::uint8_t* row) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t pixel = std::uint32_t{0xFF} << Alpha | Level(luma[x] + matrix.redFromV * v[x]) << Red |
                                Level(luma[x] - matrix.greenFromU * u[x] - matrix.greenFromV * v[x]) << Green |
                                Level(luma[x] + matrix.blueFromU * u[x]) << Blue;
    std::memcpy(row + std::ptrdiff_t{4} * x, &pixel, sizeof pixel);
  }
}

using LumaKernel = void (*)(const std::uint8_t* samples, float black, float scale, int width, float* out);
using ChromaKernel = void (*)(const std::uint8_t* row, int chromaWidth, float* samples);
using RgbKernel = void (*)(const float* luma, const float* u, const float* v, const Matrix& matrix, int width,
                           std::uint8_t* row);

struct Readers {
  LumaKernel luma;
  ChromaKernel chroma;
};

Readers ReadersOf(Samples samples) {
  switch (samples) {
    case Samples::Planar:
      return {&LumaRow<1>, &ChromaSamples<1>};
    case Samples::SemiPlanar:
      return {&LumaRow<1>, &ChromaSamples<2>};
    case Samples::Packed:
      return {&LumaRow<2>, &ChromaSamples<4>};
  }
  return {};
}

struct PackedOrder {
  AVPixelFormat format;
  RgbKernel write;
};

constexpr PackedOrder kPackedOrders[] = {
    {AV_PIX_FMT_BGRA, &RgbRow<16, 8, 0, 24>},
    {AV_PIX_FMT_BGR0, &RgbRow<16, 8, 0, 24>},  // its unused byte opaque, as libswscale writes it
    {AV_PIX_FMT_RGBA, &RgbRow<0, 8, 16, 24>},
    {AV_PIX_FMT_ARGB, &RgbRow<8, 16, 24, 0>},
};

const PackedOrder* FindOrder(AVPixelFormat format) {
  for (const PackedOrder& order : kPackedOrders)
    if (order.format == format) return &order;
  return nullptr;
}

// The pixel chroma of the last chroma rows read, one slot for each of the
// four rows a picture row is taken between.
class ChromaRows {
 public:
  ChromaRows(const SampleRows& rows, ChromaKernel read, int width, int chromaWidth)
      : rows_(rows),
        read_(read),
        width_(width),
        chromaWidth_(chromaWidth),
        samples_(static_cast<std::size_t>(chromaWidth + 2 * kReach)) {
    for (std::vector<float>& slot : pixels_) slot.resize(static_cast<std::size_t>(width + 1));
  }

  // U (v false) or V of each pixel of chroma row row.
  const float* Pixels(int row, bool v) {
    const std::size_t slot = static_cast<std::size_t>(row % kSlots) * 2 + (v ? 1 : 0);
    if (row_[slot] != row) {
      read_(rows_.Chroma(row, v), chromaWidth_, samples_.data());
      PixelChroma(samples_.data(), chromaWidth_, rows_.layout.across, width_, pixels_[slot].data());
      row_[slot] = row;
    }
    return pixels_[slot].data();
  }

 private:
  static constexpr int kSlots = 4;
  const SampleRows& rows_;
  ChromaKernel read_;
  int width_;
  int chromaWidth_;
  std::vector<float> samples_;
  std::array<std::vector<float>, 2 * kSlots> pixels_;
  std::array<int, 2 * kSlots> row_{-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace

bool ConvertsYuvToRgbInOnePass(AVPixelFormat source, AVPixelFormat destination, int width, int height) {
  return FindLayout(source) && FindOrder(destination) && width >= kSmallestWidth && height >= kSmallestWidth;
}

void ConvertYuvToRgb(const SwsPicture& picture, AVPixelFormat source, const YuvColour& colour, std::uint8_t* pixels,
                     std::int32_t stride, AVPixelFormat destination, int width, int height) {
  const YuvLayout& layout = *FindLayout(source);
  const SampleRows sampleRows{picture, layout};
  const Readers read = ReadersOf(layout.samples);
  const RgbKernel write = FindOrder(destination)->write;
  const int chromaWidth = (width + layout.across - 1) / layout.across;
  const int chromaHeight = (height + layout.down - 1) / layout.down;
  const float black = colour.fullRange ? 0.0F : kVideoBlack;
  const float lumaScale = colour.fullRange ? 1.0F : kVideoLumaScale;
  const float chromaScale = (colour.fullRange ? kFullChromaScale : 1.0F) / kCoefficientUnit;
  const Matrix matrix{static_cast<float>(colour.coefficients[0]) * chromaScale,
                      static_cast<float>(colour.coefficients[2]) * chromaScale,
                      static_cast<float>(colour.coefficients[3]) * chromaScale,
                      static_cast<float>(colour.coefficients[1]) * chromaScale};

  ChromaRows chroma(sampleRows, read.chroma, width, chromaWidth);
  std::vector<float> luma(static_cast<std::size_t>(width));
  std::vector<float> u(static_cast<std::size_t>(width));
  std::vector<float> v(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    read.luma(sampleRows.Luma(y), black, lumaScale, width, luma.data());
    const float* pixelU = nullptr;
    const float* pixelV = nullptr;
    if (layout.down == 1) {
      pixelU = chroma.Pixels(y, false);
      pixelV = chroma.Pixels(y, true);
    } else {
      const bool secondRow = y % 2 != 0;
      const int firstRow = y / 2 - 2 + (secondRow ? 1 : 0);
      const std::array<float, 4> weights = WeightsNearStart(!secondRow, y / 2);
      for (const bool isV : {false, true}) {
        const float* taps[4];
        for (int tap = 0; tap < 4; ++tap)
          taps[tap] = chroma.Pixels(std::clamp(firstRow + tap, 0, chromaHeight - 1), isV);
        BetweenRows(taps, weights, width, isV ? v.data() : u.data());
      }
      pixelU = u.data();
      pixelV = v.data();
    }
    write(luma.data(), pixelU, pixelV, matrix, width, pixels + std::ptrdiff_t{y} * stride);
  }
}

}  // namespace platform::codecsdk
