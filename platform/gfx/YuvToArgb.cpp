#include "platform/gfx/YuvToArgb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::gfx {
namespace {

// Where output sample i of outputs takes its two input samples of inputs,
// and the weight of the second.
struct Tap {
  int first;
  int second;
  float weight;
};

Tap BilinearTap(int i, int inputs, int outputs) {
  const double centre = (i + 0.5) * inputs / outputs - 0.5;
  const double below = std::floor(centre);
  const int first = static_cast<int>(below);
  return {std::clamp(first, 0, inputs - 1), std::clamp(first + 1, 0, inputs - 1), static_cast<float>(centre - below)};
}

std::vector<Tap> BilinearTaps(int inputs, int outputs) {
  std::vector<Tap> taps;
  taps.reserve(std::size_t(outputs));
  for (int i = 0; i < outputs; ++i) taps.push_back(BilinearTap(i, inputs, outputs));
  return taps;
}

// The conversion in 8-bit levels: RGB from luma less black and chroma less
// its zero.
struct Matrix {
  float black;
  float luma;
  float redFromV;
  float greenFromU;
  float greenFromV;
  float blueFromU;
};

Matrix MatrixOf(const YuvMeaning& meaning) {
  double red = 0.299, blue = 0.114;
  if (meaning.matrix == YuvMatrix::Bt709) red = 0.2126, blue = 0.0722;
  if (meaning.matrix == YuvMatrix::Bt2020) red = 0.2627, blue = 0.0593;
  const double green = 1 - red - blue;
  const double lumaScale = meaning.fullRange ? 1.0 : 255.0 / 219.0;
  const double chromaScale = meaning.fullRange ? 1.0 : 255.0 / 224.0;
  return {meaning.fullRange ? 0.0f : 16.0f,
          float(lumaScale),
          float(2 * (1 - red) * chromaScale),
          float(2 * blue * (1 - blue) / green * chromaScale),
          float(2 * red * (1 - red) / green * chromaScale),
          float(2 * (1 - blue) * chromaScale)};
}

// Written so that the compiler takes the loop in vectors: the level of a
// value already half a level up, clamped.
std::int32_t Level(float value) {
  const float low = value > 0.0f ? value : 0.0f;
  return static_cast<std::int32_t>(low < 255.0f ? low : 255.0f);
}

// One row of BGRA words, alpha opaque, from the luma and the chroma less
// its zero at every pixel.
void ConvertRow(const float* luma, const float* cb, const float* cr, const Matrix& m, int count, std::uint32_t* words) {
  for (int x = 0; x < count; ++x) {
    const float shown = (luma[x] - m.black) * m.luma + 0.5f;
    const std::int32_t blue = Level(shown + m.blueFromU * cb[x]);
    const std::int32_t green = Level(shown - m.greenFromU * cb[x] - m.greenFromV * cr[x]);
    const std::int32_t red = Level(shown + m.redFromV * cr[x]);
    words[x] = static_cast<std::uint32_t>(blue | green << 8 | red << 16) | 0xFF000000u;
  }
}

float Wide(const std::uint8_t* at) { return float(at[0] | at[1] << 8) * (1.0f / 256); }

// One luma row in 8-bit levels.
void ReadLuma(const YuvRegion& region, int row, float* luma) {
  const std::uint8_t* y = region.planes[0] + std::ptrdiff_t{row} * region.pitches[0];
  switch (region.layout) {
    case YuvLayout::Nv12:
      for (int x = 0; x < region.width; ++x) luma[x] = y[x];
      return;
    case YuvLayout::Planar16:
      for (int x = 0; x < region.width; ++x) luma[x] = Wide(y + 2 * x);
      return;
    case YuvLayout::Yuy2:
    case YuvLayout::Uyvy: {
      const int at = region.layout == YuvLayout::Yuy2 ? 0 : 1;
      for (int x = 0; x < region.width; ++x) luma[x] = y[2 * x + at];
      return;
    }
  }
}

// One chroma row in 8-bit levels, weighted and added to u and v.
void AddChroma(const YuvRegion& region, int row, float weight, float* u, float* v) {
  const int pairs = region.width / 2;
  switch (region.layout) {
    case YuvLayout::Nv12: {
      const std::uint8_t* c = region.planes[1] + std::ptrdiff_t{row} * region.pitches[1];
      for (int x = 0; x < pairs; ++x) u[x] += weight * c[2 * x], v[x] += weight * c[2 * x + 1];
      return;
    }
    case YuvLayout::Planar16: {
      const std::uint8_t* c = region.planes[1] + std::ptrdiff_t{row} * region.pitches[1];
      for (int x = 0; x < pairs; ++x) u[x] += weight * Wide(c + 4 * x), v[x] += weight * Wide(c + 4 * x + 2);
      return;
    }
    case YuvLayout::Yuy2:
    case YuvLayout::Uyvy: {
      const std::uint8_t* c =
          region.planes[0] + std::ptrdiff_t{row} * region.pitches[0] + (region.layout == YuvLayout::Yuy2 ? 1 : 0);
      for (int x = 0; x < pairs; ++x) u[x] += weight * c[4 * x], v[x] += weight * c[4 * x + 2];
      return;
    }
  }
}

bool HalfHeightChroma(YuvLayout layout) { return layout == YuvLayout::Nv12 || layout == YuvLayout::Planar16; }

}  // namespace

void ConvertYuvRowsToArgb(const YuvRegion& region, const YuvMeaning& meaning, std::uint8_t* out, int outPitch,
                          int toWidth, int toHeight, int firstRow, int lastRow) {
  const int pairs = region.width / 2;
  const int chromaRows = HalfHeightChroma(region.layout) ? region.height / 2 : region.height;
  const bool ownSize = toWidth == region.width && toHeight == region.height;
  const bool halved = 2 * toWidth == region.width && 2 * toHeight == region.height;
  // At its own size the chroma is brought to the pixels as libswscale's
  // bicubic route brings it: each pair's sample repeated across, and 4:2:0
  // rows interpolated down by its cubic.
  ScaleTaps cubicDown;
  std::vector<Tap> lumaAcross;
  std::vector<Tap> chromaAcross;
  if (ownSize) {
    if (HalfHeightChroma(region.layout)) cubicDown = MakeCubicTaps(chromaRows, toHeight);
  } else if (!halved) {
    lumaAcross = BilinearTaps(region.width, toWidth);
    chromaAcross = BilinearTaps(pairs, toWidth);
  }
  const Matrix m = MatrixOf(meaning);
  // Two luma rows and the row taken between them, the chroma taken down,
  // the samples at every pixel shown and the pixels.
  std::vector<float> rows(std::size_t(region.width) * 3 + std::size_t(pairs) * 2 + std::size_t(toWidth) * 3);
  float* const upper = rows.data();
  float* const lower = upper + region.width;
  float* const luma = lower + region.width;
  float* const u = luma + region.width;
  float* const v = u + pairs;
  float* const shownLuma = v + pairs;
  float* const cb = shownLuma + toWidth;
  float* const cr = cb + toWidth;
  std::vector<std::uint32_t> words(static_cast<std::size_t>(toWidth));
  for (int y = firstRow; y < lastRow; ++y) {
    const Tap lumaDown = BilinearTap(y, region.height, toHeight);
    if (lumaDown.weight == 0) {
      ReadLuma(region, lumaDown.first, luma);
    } else {
      ReadLuma(region, lumaDown.first, upper);
      ReadLuma(region, lumaDown.second, lower);
      for (int x = 0; x < region.width; ++x) luma[x] = upper[x] + (lower[x] - upper[x]) * lumaDown.weight;
    }
    std::fill(u, u + 2 * pairs, 0.0f);
    if (cubicDown.size) {
      for (int tap = 0; tap < cubicDown.size; ++tap)
        AddChroma(region, cubicDown.first[std::size_t(y)] + tap,
                  float(cubicDown.weights[std::size_t(y) * std::size_t(cubicDown.size) + std::size_t(tap)]) / 16384, u,
                  v);
    } else {
      const Tap chromaDown = BilinearTap(y, chromaRows, toHeight);
      AddChroma(region, chromaDown.first, 1 - chromaDown.weight, u, v);
      AddChroma(region, chromaDown.second, chromaDown.weight, u, v);
    }
    const float* shown = luma;
    if (ownSize) {
      for (int x = 0; x < pairs; ++x) {
        cb[2 * x] = cb[2 * x + 1] = u[x] - 128;
        cr[2 * x] = cr[2 * x + 1] = v[x] - 128;
      }
    } else if (halved) {
      // The bilinear taps of half the width: each pair of luma samples
      // averaged, each chroma sample as it lies.
      for (int x = 0; x < toWidth; ++x) {
        shownLuma[x] = (luma[2 * x] + luma[2 * x + 1]) * 0.5f;
        cb[x] = u[x] - 128;
        cr[x] = v[x] - 128;
      }
      shown = shownLuma;
    } else {
      for (int x = 0; x < toWidth; ++x) {
        const Tap& l = lumaAcross[std::size_t(x)];
        const Tap& c = chromaAcross[std::size_t(x)];
        shownLuma[x] = luma[l.first] + (luma[l.second] - luma[l.first]) * l.weight;
        cb[x] = u[c.first] + (u[c.second] - u[c.first]) * c.weight - 128;
        cr[x] = v[c.first] + (v[c.second] - v[c.first]) * c.weight - 128;
      }
      shown = shownLuma;
    }
    ConvertRow(shown, cb, cr, m, toWidth, words.data());
    std::memcpy(out + std::ptrdiff_t{y} * outPitch, words.data(), words.size() * sizeof(std::uint32_t));
  }
}

}  // namespace platform::gfx
