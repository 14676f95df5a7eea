// NV12 scaled and converted in one step stays close to ffmpeg's bicubic
// scale at sizes larger and smaller than the picture, odd ones included,
// in each matrix and range, and refuses a picture too small for its taps,
// which the host's converter then converts by its other route.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FfmpegReference.h"
#include "RendererTestFrames.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/Nv12ScaledToArgb.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

constexpr platform::gfx::YuvMeaning kBt709Limited{platform::gfx::YuvMatrix::Bt709, false};

bool ColourBytes(std::size_t i) { return i % 4 != 3; }

// The BGRA bytes of width x height pixels at pitch, without the bytes
// after each row.
Bytes Rows(const Bytes& out, int pitch, int width, int height) {
  Bytes rows;
  for (int y = 0; y < height; ++y)
    rows.insert(rows.end(), out.begin() + std::ptrdiff_t{y} * pitch,
                out.begin() + std::ptrdiff_t{y} * pitch + width * 4);
  return rows;
}

TEST(Nv12ScaledToArgb, StaysCloseToFfmpegsBicubicScale) {
  // Larger, smaller and mixed sizes; below half size the chroma cubic
  // widens past four taps and the luma, bilinear, aliases at the bars'
  // edges where ffmpeg's widened cubic does not.
  struct Case {
    int width;
    int height;
    double leastPsnr;
  };
  constexpr Case kCases[]{{240, 240, 45}, {480, 360, 42}, {640, 150, 42}, {150, 100, 32}, {101, 77, 29}};
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, true, false);
  ASSERT_TRUE(bars);
  platform::gfx::Nv12ScaledToArgb scaler;
  for (const Case& c : kCases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::optional<Bytes> expected =
        FfmpegBgra(*bars, "nv12", kWidth, kHeight, true, false, Rounding::ColourConverter,
                   std::to_string(c.width) + ":" + std::to_string(c.height));
    ASSERT_TRUE(expected) << size;
    // A pitch beyond the row, so that nothing reads the bytes after a row
    // as its own.
    const int pitch = c.width * 4 + 12;
    Bytes out(std::size_t(pitch) * std::size_t(c.height), 0);
    ASSERT_TRUE(scaler.Convert(bars->data(), kWidth, bars->data() + kWidth * kHeight, kWidth, kWidth, kHeight,
                               kBt709Limited, out.data(), pitch, c.width, c.height))
        << size;
    EXPECT_GE(Psnr(Rows(out, pitch, c.width, c.height), *expected, ColourBytes), c.leastPsnr) << size;
    for (int y = 0; y < c.height; ++y)
      for (int k = c.width * 4; k < pitch; ++k) ASSERT_EQ(out[std::size_t(y) * pitch + std::size_t(k)], 0) << size;
  }
}

// The portable kernels, which a processor without the vector ones runs,
// give the vector kernels' bytes on noise at sizes up, down and uneven,
// reduced so far that the chroma cubic widens to 6, 8, 12 and 32 taps and
// the luma's pairs no longer share a window, and into rows that do not
// start on 16 bytes.
TEST(Nv12ScaledToArgb, ThePortableKernelsGiveTheVectorKernelsBytes) {
  struct Case {
    int width, height, toWidth, toHeight;
    int offset;  // of the first row, in bytes
  };
  // Half the picture's size and its own are taken as they lie.
  constexpr Case kCases[]{{182, 98, 400, 300, 0},  {182, 98, 97, 61, 0},  {182, 98, 181, 200, 0}, {182, 98, 64, 33, 0},
                          {182, 98, 333, 47, 0},   {182, 98, 91, 49, 0},  {182, 98, 182, 98, 0},  {182, 98, 182, 98, 4},
                          {182, 98, 400, 300, 12}, {520, 66, 200, 30, 0}, {520, 66, 130, 20, 8},  {520, 66, 87, 13, 0},
                          {520, 66, 33, 9, 4},     {520, 66, 131, 66, 0}};
  platform::gfx::Nv12ScaledToArgb fastest;
  platform::gfx::Nv12ScaledToArgb portable(platform::gfx::Nv12ScaledToArgb::Kernels::Portable);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.toWidth) + "x" +
                 std::to_string(c.toHeight) + " at " + std::to_string(c.offset));
    Bytes nv12(std::size_t(c.width) * std::size_t(c.height) * 3 / 2);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : nv12) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    const std::uint8_t* chroma = nv12.data() + std::ptrdiff_t{c.width} * c.height;
    const int pitch = c.toWidth * 4 + c.offset;
    for (const platform::gfx::YuvMeaning meaning :
         {kBt709Limited, platform::gfx::YuvMeaning{platform::gfx::YuvMatrix::Bt601, true}}) {
      Bytes vector(std::size_t(pitch) * std::size_t(c.toHeight) + std::size_t(c.offset)), plain(vector.size());
      ASSERT_TRUE(fastest.Convert(nv12.data(), c.width, chroma, c.width, c.width, c.height, meaning,
                                  vector.data() + c.offset, pitch, c.toWidth, c.toHeight));
      ASSERT_TRUE(portable.Convert(nv12.data(), c.width, chroma, c.width, c.width, c.height, meaning,
                                   plain.data() + c.offset, pitch, c.toWidth, c.toHeight));
      EXPECT_EQ(vector, plain);
    }
  }
}

TEST(Nv12ScaledToArgb, EachMatrixAndRangeMatchesFfmpeg) {
  using platform::gfx::YuvMatrix;
  struct Case {
    const char* matrix;  // ffmpeg's name
    YuvMatrix ours;
  };
  constexpr Case kMatrices[]{{"bt601", YuvMatrix::Bt601}, {"bt709", YuvMatrix::Bt709}, {"bt2020", YuvMatrix::Bt2020}};
  constexpr int kToWidth = 240, kToHeight = 180;
  platform::gfx::Nv12ScaledToArgb scaler;
  for (const Case& c : kMatrices)
    for (const bool fullRange : {false, true}) {
      const std::string name = std::string(c.matrix) + (fullRange ? " full" : " limited");
      const std::optional<Bytes> bars = FfmpegBarsWithMatrix("nv12", kWidth, kHeight, c.matrix, fullRange);
      ASSERT_TRUE(bars) << name;
      const std::optional<Bytes> expected =
          FfmpegBgraWithMatrix(*bars, "nv12", kWidth, kHeight, c.matrix, fullRange, Rounding::ColourConverter,
                               std::to_string(kToWidth) + ":" + std::to_string(kToHeight));
      ASSERT_TRUE(expected) << name;
      Bytes out(std::size_t(kToWidth) * kToHeight * 4);
      ASSERT_TRUE(scaler.Convert(bars->data(), kWidth, bars->data() + kWidth * kHeight, kWidth, kWidth, kHeight,
                                 {c.ours, fullRange}, out.data(), kToWidth * 4, kToWidth, kToHeight))
          << name;
      EXPECT_GE(Psnr(out, *expected, ColourBytes), 42.0) << name;
    }
}

// A converter keeps what it worked out for a size; a second picture of that
// size, so few rows high that every chroma row it reads was read for the
// first, still comes out in its own colours.
TEST(Nv12ScaledToArgb, APictureConvertedAfterAnotherOfItsSizeKeepsItsOwnColours) {
  struct Case {
    int width, height, toWidth, toHeight;
  };
  constexpr Case kCases[]{{16, 8, 16, 8}, {16, 8, 40, 20}, {64, 48, 64, 48}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.toWidth) + "x" +
                 std::to_string(c.toHeight));
    const std::size_t lumaBytes = std::size_t(c.width) * std::size_t(c.height);
    Bytes grey(lumaBytes * 3 / 2, 128);
    Bytes coloured = grey;
    for (std::size_t k = lumaBytes; k < coloured.size(); k += 2) coloured[k + 1] = 230;
    const auto convert = [&](platform::gfx::Nv12ScaledToArgb& scaler, const Bytes& nv12) {
      Bytes out(std::size_t(c.toWidth) * std::size_t(c.toHeight) * 4);
      EXPECT_TRUE(scaler.Convert(nv12.data(), c.width, nv12.data() + lumaBytes, c.width, c.width, c.height,
                                 kBt709Limited, out.data(), c.toWidth * 4, c.toWidth, c.toHeight));
      return out;
    };
    platform::gfx::Nv12ScaledToArgb fresh;
    const Bytes expected = convert(fresh, coloured);
    platform::gfx::Nv12ScaledToArgb reused;
    (void)convert(reused, grey);
    EXPECT_EQ(convert(reused, coloured), expected);
  }
}

TEST(Nv12ScaledToArgb, APictureTooSmallForItsTapsIsConvertedByTheOtherRoute) {
  // 6 x 6 of one red: three chroma samples a row, under the cubic's four.
  constexpr int kSide = 6;
  Bytes nv12(kSide * kSide, 63);
  for (int k = 0; k < kSide * kSide / 4; ++k) nv12.insert(nv12.end(), {102, 240});
  platform::gfx::Nv12ScaledToArgb scaler;
  Bytes out(5 * 5 * 4);
  EXPECT_FALSE(scaler.Convert(nv12.data(), kSide, nv12.data() + kSide * kSide, kSide, kSide, kSide, kBt709Limited,
                              out.data(), 5 * 4, 5, 5));

  const platform::gfx::PictureView picture{
      D3DFMT_NV12, {nv12.data(), nv12.data() + kSide * kSide}, {kSide, kSide}, kSide, kSide};
  // Scaled, and shown at its own size.
  for (const int side : {5, kSide}) {
    SCOPED_TRACE(side);
    Bytes shown(std::size_t(side) * side * 4);
    const platform::gfx::HostSurfaceLayout layout{D3DFMT_A8R8G8B8, UINT(side), UINT(side), side * 4, 0, shown.size()};
    platform::gfx::ConverterCache cache;
    ASSERT_EQ(platform::gfx::ConvertToRgb(cache, picture, RECT{0, 0, kSide, kSide}, kBt709Limited,
                                          platform::gfx::SurfaceView{shown.data(), layout}, RECT{0, 0, side, side}),
              S_OK);
    for (std::size_t pixel = 0; pixel < std::size_t(side) * side; ++pixel)
      EXPECT_TRUE(Near(qRgb(shown[4 * pixel + 2], shown[4 * pixel + 1], shown[4 * pixel]), qRgb(255, 0, 0))) << pixel;
  }
}

}  // namespace
