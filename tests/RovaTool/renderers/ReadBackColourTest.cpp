// Every route the video processors' conversion to RGB takes, at the
// region's own size, at half its width and height and scaled otherwise,
// from each YUV format it takes, gives each pixel the colour of its samples
// with the picture's matrix and range: within two levels of that colour
// worked out in floating point, wherever it does not clip. The pixels are
// opaque and the target around the region keeps its bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExactYuvColour.h"
#include "PackedPicture.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/Nv12ScaledToArgb.h"

namespace {

using platform::gfx::YuvMatrix;
using platform::gfx::YuvMeaning;
using Bytes = std::vector<std::uint8_t>;

// The samples of a picture at the 8-bit level, before they are packed into
// a format: one luma sample for each pixel, one chroma sample for each
// pair of pixels across and for each row or pair of rows down.
struct Samples {
  int width;
  int height;
  int chromaRows;  // luma rows per chroma row: 2 for 4:2:0, 1 for 4:2:2
  std::vector<double> luma;
  std::vector<double> u;
  std::vector<double> v;

  double Luma(int x, int y) const { return luma[std::size_t(y) * width + x]; }
  std::size_t ChromaIndex(int x, int y) const { return std::size_t(y / chromaRows) * (width / 2) + x / 2; }
};

// What a picture holds: square blocks of one colour each, drawn at random
// over the whole ranges, or blocks of colours near grey whose luma varies
// at random from pixel to pixel.
enum class Content { WideColourBlocks, FineLumaDetail };

// Draws samples at random: as a level of the 8-bit range in steps of
// 256 / levels, from the first step at or above from to the last below to.
class Draws {
 public:
  explicit Draws(unsigned seed) : state_(seed) {}
  int Next(int levels) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((std::uint64_t{state_ >> 8} * unsigned(levels)) >> 24);
  }
  double Level(int levels, double from, double to) {
    const double step = 256.0 / levels;
    const int first = static_cast<int>(std::ceil(from / step));
    const int end = static_cast<int>(std::ceil(to / step));
    return (first + Next(end - first)) * step;
  }

 private:
  unsigned state_;
};

Samples MakeSamples(int width, int height, int chromaRows, int block, Content content, int levels) {
  Samples samples{width, height, chromaRows, {}, {}, {}};
  const int blocksAcross = (width + block - 1) / block;
  const int blocksDown = (height + block - 1) / block;
  Draws draws(777);
  std::vector<std::array<double, 3>> colours;
  for (int k = 0; k < blocksAcross * blocksDown; ++k) {
    if (content == Content::WideColourBlocks)
      colours.push_back({draws.Level(levels, 0, 256), draws.Level(levels, 0, 256), draws.Level(levels, 0, 256)});
    else
      colours.push_back({draws.Level(levels, 80, 176), draws.Level(levels, 104, 152), draws.Level(levels, 104, 152)});
  }
  const auto colourAt = [&](int x, int y) -> const std::array<double, 3>& {
    return colours[std::size_t(y / block) * blocksAcross + x / block];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double luma = colourAt(x, y)[0];
      if (content == Content::FineLumaDetail) luma += draws.Level(levels, 0, 80) - 40;
      samples.luma.push_back(luma);
    }
  for (int y = 0; y < height; y += chromaRows)
    for (int x = 0; x < width; x += 2) {
      samples.u.push_back(colourAt(x, y)[1]);
      samples.v.push_back(colourAt(x, y)[2]);
    }
  return samples;
}

// The levels each format's samples take over the 8-bit range.
int LevelsOf(D3DFORMAT format) {
  if (format == D3DFMT_P010) return 1024;
  if (format == D3DFMT_P016) return 65536;
  return 256;
}

bool IsPlanar(D3DFORMAT format) { return format == D3DFMT_NV12 || format == D3DFMT_P010 || format == D3DFMT_P016; }

// The samples packed into format, each row followed by bytes it does not
// use.
PackedPicture Pack(const Samples& samples, D3DFORMAT format) {
  PackedPicture picture{format, samples.width, samples.height, {}, 0, 0};
  const bool wide = format == D3DFMT_P010 || format == D3DFMT_P016;
  const int sampleBytes = wide ? 2 : 1;
  picture.pitch = samples.width * (IsPlanar(format) ? sampleBytes : 2) + 24;
  const auto put = [&](std::size_t at, double level) {
    if (!wide) {
      picture.bytes[at] = static_cast<std::uint8_t>(level);
      return;
    }
    const auto value = static_cast<std::uint16_t>(level * 256);
    picture.bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    picture.bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  if (IsPlanar(format)) {
    picture.chromaOffset = std::size_t(picture.pitch) * samples.height;
    picture.bytes.assign(picture.chromaOffset + std::size_t(picture.pitch) * (samples.height / 2), 0xEE);
    for (int y = 0; y < samples.height; ++y)
      for (int x = 0; x < samples.width; ++x)
        put(std::size_t(y) * picture.pitch + std::size_t(x) * sampleBytes, samples.Luma(x, y));
    for (int y = 0; y < samples.height; y += 2)
      for (int x = 0; x < samples.width; x += 2) {
        const std::size_t at = picture.chromaOffset + std::size_t(y / 2) * picture.pitch + std::size_t(x) * sampleBytes;
        put(at, samples.u[samples.ChromaIndex(x, y)]);
        put(at + sampleBytes, samples.v[samples.ChromaIndex(x, y)]);
      }
    return picture;
  }
  // YUY2 is Y0 U Y1 V, UYVY U Y0 V Y1.
  const bool lumaFirst = format == D3DFMT_YUY2;
  picture.bytes.assign(std::size_t(picture.pitch) * samples.height, 0xEE);
  for (int y = 0; y < samples.height; ++y)
    for (int x = 0; x < samples.width; x += 2) {
      std::uint8_t* pair = picture.bytes.data() + std::size_t(y) * picture.pitch + std::size_t(x) * 2;
      const std::size_t chroma = samples.ChromaIndex(x, y);
      const std::uint8_t group[4]{
          static_cast<std::uint8_t>(samples.Luma(x, y)), static_cast<std::uint8_t>(samples.u[chroma]),
          static_cast<std::uint8_t>(samples.Luma(x + 1, y)), static_cast<std::uint8_t>(samples.v[chroma])};
      for (int k = 0; k < 4; ++k) pair[k] = lumaFirst ? group[k] : group[k ^ 1];
    }
  return picture;
}

// How far position (pixel centres at whole numbers) lies from the nearest
// edge between two blocks of a line of length samples.
double FromBlockEdge(double position, int block, int length) {
  double nearest = 1e9;
  for (int edge = block; edge < length; edge += block) nearest = std::min(nearest, std::abs(position - (edge - 0.5)));
  return nearest;
}

struct Case {
  const char* name;
  D3DFORMAT format;
  int width;
  int height;
  int block;
  int inset;  // the region leaves this many pixels of the picture on each side
  int toWidth;
  int toHeight;
};

// The pixels converted into the middle of a target one pixel larger each
// way, whose other bytes are checked to stay as they were.
constexpr std::uint8_t kUntouched = 0x5A;

struct Converted {
  Bytes bytes;
  int pitch;
  bool ok;
};

Converted Convert(platform::gfx::ConverterCache& cache, const PackedPicture& picture, const RECT& region, const Case& c,
                  const YuvMeaning& meaning) {
  const int pitch = (c.toWidth + 2) * 4 + 20;
  Converted out{Bytes(std::size_t(pitch) * (c.toHeight + 2), kUntouched), pitch, false};
  const platform::gfx::HostSurfaceLayout layout{D3DFMT_A8R8G8B8, UINT(c.toWidth + 2), UINT(c.toHeight + 2), pitch, 0,
                                                out.bytes.size()};
  out.ok = platform::gfx::ConvertToRgb(cache, picture.View(), region, meaning, {out.bytes.data(), layout},
                                       {1, 1, c.toWidth + 1, c.toHeight + 1}) == S_OK;
  return out;
}

// The largest distance of a converted colour from its exact one, over the
// pixels whose exact colour the route defines.
double LargestError(const Samples& samples, const Case& c, const RECT& region, const Converted& out,
                    const YuvMeaning& meaning) {
  const int regionWidth = region.right - region.left;
  const int regionHeight = region.bottom - region.top;
  const bool halved = regionWidth == 2 * c.toWidth && regionHeight == 2 * c.toHeight;
  const double across = double(regionWidth) / c.toWidth;
  const double down = double(regionHeight) / c.toHeight;
  // Where chroma is interpolated or a picture scaled, only pixels whose
  // taps all lie in one block have an exact colour: the cubic reaches two
  // chroma samples each way, widened as it shrinks.
  const double reachAcross = 4 * std::max(1.0, across) + 2;
  const double reachDown = 4 * std::max(1.0, down) + 2;
  double largest = 0;
  for (int y = 0; y < c.toHeight; ++y)
    for (int x = 0; x < c.toWidth; ++x) {
      double luma = 0, u = 0, v = 0;
      if (halved) {
        const int left = region.left + 2 * x;
        const int top = region.top + 2 * y;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
          luma += samples.Luma(left + dx, top + dy) / 4;
          u += samples.u[samples.ChromaIndex(left + dx, top + dy)] / 4;
          v += samples.v[samples.ChromaIndex(left + dx, top + dy)] / 4;
        }
      } else {
        const double sx = region.left + (x + 0.5) * across - 0.5;
        const double sy = region.top + (y + 0.5) * down - 0.5;
        if (FromBlockEdge(sx, c.block, samples.width) < reachAcross ||
            FromBlockEdge(sy, c.block, samples.height) < reachDown)
          continue;
        const int px = static_cast<int>(std::lround(sx));
        const int py = static_cast<int>(std::lround(sy));
        luma = samples.Luma(px, py);
        u = samples.u[samples.ChromaIndex(px, py)];
        v = samples.v[samples.ChromaIndex(px, py)];
      }
      const std::uint8_t* pixel = out.bytes.data() + std::size_t(y + 1) * out.pitch + std::size_t(x + 1) * 4;
      const std::array<double, 3> exact = ExactBgr(luma, u, v, meaning);
      for (std::size_t k = 0; k < 3; ++k)
        if (exact[k] >= 0 && exact[k] <= 255) largest = std::max(largest, std::abs(pixel[k] - exact[k]));
    }
  return largest;
}

// Pixels converted that are not opaque, and bytes of the target outside
// the region that changed.
int Stray(const Case& c, const Converted& out) {
  int stray = 0;
  for (int y = 0; y < c.toHeight + 2; ++y)
    for (int k = 0; k < out.pitch; ++k) {
      const bool inside = y >= 1 && y <= c.toHeight && k >= 4 && k < (c.toWidth + 1) * 4;
      const std::uint8_t byte = out.bytes[std::size_t(y) * out.pitch + k];
      if (inside ? k % 4 == 3 && byte != 0xFF : byte != kUntouched) ++stray;
    }
  return stray;
}

TEST(ReadBackColour, EveryRouteKeepsEachColourWithinTwoLevels) {
  const Case cases[]{
      {"NV12 at its own size", D3DFMT_NV12, 320, 240, 40, 2, 316, 236},
      {"NV12 at half its size", D3DFMT_NV12, 320, 240, 40, 2, 158, 118},
      {"NV12 enlarged", D3DFMT_NV12, 320, 240, 40, 2, 480, 360},
      {"NV12 reduced", D3DFMT_NV12, 320, 240, 40, 2, 200, 150},
      {"NV12 reduced twenty times", D3DFMT_NV12, 1280, 960, 320, 0, 64, 48},
      // Three chroma samples across, too few for the scaling cubic.
      {"NV12 too narrow for the cubic", D3DFMT_NV12, 6, 240, 40, 0, 5, 200},
      {"P010 at its own size", D3DFMT_P010, 320, 240, 40, 2, 316, 236},
      {"P010 at half its size", D3DFMT_P010, 320, 240, 40, 2, 158, 118},
      {"P010 enlarged", D3DFMT_P010, 320, 240, 40, 2, 480, 360},
      {"P010 reduced", D3DFMT_P010, 320, 240, 40, 2, 200, 150},
      {"P016 at its own size", D3DFMT_P016, 320, 240, 40, 2, 316, 236},
      {"P016 at half its size", D3DFMT_P016, 320, 240, 40, 2, 158, 118},
      {"YUY2 at its own size", D3DFMT_YUY2, 320, 240, 40, 2, 316, 236},
      {"YUY2 at half its size", D3DFMT_YUY2, 320, 240, 40, 2, 158, 118},
      {"YUY2 reduced", D3DFMT_YUY2, 320, 240, 40, 2, 200, 150},
      {"UYVY at its own size", D3DFMT_UYVY, 320, 240, 40, 2, 316, 236},
      {"UYVY at half its size", D3DFMT_UYVY, 320, 240, 40, 2, 158, 118},
      {"UYVY enlarged", D3DFMT_UYVY, 320, 240, 40, 2, 480, 360},
  };
  const struct {
    const char* name;
    YuvMeaning meaning;
  } meanings[]{{"BT.601 limited", {YuvMatrix::Bt601, false}},   {"BT.601 full", {YuvMatrix::Bt601, true}},
               {"BT.709 limited", {YuvMatrix::Bt709, false}},   {"BT.709 full", {YuvMatrix::Bt709, true}},
               {"BT.2020 limited", {YuvMatrix::Bt2020, false}}, {"BT.2020 full", {YuvMatrix::Bt2020, true}}};
  for (const Case& c : cases) {
    const RECT region{c.inset, c.inset, c.width - c.inset, c.height - c.inset};
    const bool scaled = (region.right - region.left != c.toWidth || region.bottom - region.top != c.toHeight) &&
                        (region.right - region.left != 2 * c.toWidth || region.bottom - region.top != 2 * c.toHeight);
    for (const Content content : {Content::WideColourBlocks, Content::FineLumaDetail}) {
      // Fine luma detail has an exact colour only where it is not scaled.
      if (scaled && content == Content::FineLumaDetail) continue;
      const Samples samples =
          MakeSamples(c.width, c.height, IsPlanar(c.format) ? 2 : 1, c.block, content, LevelsOf(c.format));
      const PackedPicture picture = Pack(samples, c.format);
      platform::gfx::ConverterCache cache;
      for (const auto& [meaningName, meaning] : meanings) {
        SCOPED_TRACE(std::string(c.name) + ", " +
                     (content == Content::WideColourBlocks ? "wide colour blocks" : "fine luma detail") + ", " +
                     meaningName);
        const Converted out = Convert(cache, picture, region, c, meaning);
        ASSERT_TRUE(out.ok);
        EXPECT_LE(LargestError(samples, c, region, out, meaning), 2.0);
        EXPECT_EQ(Stray(c, out), 0);
      }
    }
  }
}

}  // namespace
