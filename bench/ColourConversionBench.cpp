// The screen's colour conversion of 1080p pictures (BT.709, limited range)
// into BGRA images, as the preview's paint writes its window's pixels,
// beside libyuv called directly for the same conversion on the same
// pictures, in alternating rounds: NV12 at its own size (libyuv's
// NV12ToARGBMatrix), P010 shown at 1280 x 720 (libyuv's P010ToARGBMatrix
// into a 1080p image, then ARGBScale bilinear: quicker than scaling its
// planes at 16 bits first and converting at 720p) and NV12 shown at half
// its size and smaller, as tiles of several tracks and small previews show
// it, beside both of libyuv's routes: converting, then ARGBScale bilinear,
// and NV12Scale box, then converting at the size shown. Ours runs once on
// one thread (the converter alone) and once as ConvertToRgb, which splits
// the rows into bands on its threads; libyuv runs on one thread. Figures
// per picture: the process's processor time, which counts every band
// thread, and the wall-clock time. The pictures differ from one another
// and together outgrow the caches, as decoded pictures do; so do the
// images they are converted into, taken in turn, so that neither side
// finds in the caches the pixels the other wrote last, as a paint does not
// find those of the paint before it.

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <QImage>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/Nv12ScaledToArgb.h"
#include "platform/gfx/YuvToArgb.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDistinctPictures = 8;
constexpr int kWindows = 4;
constexpr int kPicturesPerRound = 40;
constexpr int kRounds = 15;
constexpr gfx::YuvMeaning kBt709Limited{gfx::YuvMatrix::Bt709, false};

// The samples of every plane, 8-bit NV12 or P010 with its bits at the top.
struct Picture {
  D3DFORMAT format;
  std::vector<std::uint8_t> bytes;
  int pitch;

  gfx::PictureView View() const {
    const std::uint8_t* luma = bytes.data();
    return {format, {luma, luma + std::ptrdiff_t{pitch} * kHeight}, {pitch, pitch}, kWidth, kHeight};
  }
};

// Ramps that move from picture to picture, in every plane.
std::vector<Picture> Pictures(D3DFORMAT format) {
  const int sampleBytes = format == D3DFMT_P010 ? 2 : 1;
  std::vector<Picture> pictures;
  for (int p = 0; p < kDistinctPictures; ++p) {
    Picture picture{format, {}, kWidth * sampleBytes};
    const int rows = kHeight * 3 / 2;
    picture.bytes.resize(std::size_t(picture.pitch) * std::size_t(rows));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const auto level = static_cast<std::uint16_t>((x / 3 + 2 * y + 11 * p + (x % 2) * 40 * (y >= kHeight)) & 0xff);
        std::uint8_t* at = picture.bytes.data() + std::ptrdiff_t{y} * picture.pitch + std::ptrdiff_t{x} * sampleBytes;
        if (sampleBytes == 1) {
          *at = static_cast<std::uint8_t>(level);
        } else {
          const auto sample = static_cast<std::uint16_t>(level << 8 | level);
          at[0] = static_cast<std::uint8_t>(sample & 0xc0);
          at[1] = static_cast<std::uint8_t>(sample >> 8);
        }
      }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The processor and wall-clock rounds of both sides, from the same rounds.
struct Measured {
  bench::Rounds cpu;
  bench::Rounds wall;
};

// convert(picture, window) for kPicturesPerRound pictures: the processor
// milliseconds a picture, its wall-clock milliseconds added to walls;
// negative when a conversion failed.
using Convert = std::function<bool(const Picture&, QImage&)>;
double Round(const std::vector<Picture>& pictures, std::vector<QImage>& windows, const Convert& convert,
             std::vector<double>& walls) {
  const double cpuStart = CpuMs();
  const bench::Clock::time_point start = bench::Clock::now();
  for (int k = 0; k < kPicturesPerRound; ++k)
    if (!convert(pictures[std::size_t(k % kDistinctPictures)], windows[std::size_t(k % kWindows)])) return -1.0;
  walls.push_back(bench::Milliseconds(bench::Clock::now() - start) / kPicturesPerRound);
  return (CpuMs() - cpuStart) / kPicturesPerRound;
}

// Once each first, so that threads and tables exist before a round.
bool Ready(const std::vector<Picture>& pictures, std::vector<QImage>& windows,
           std::initializer_list<const Convert*> sides) {
  for (const Convert* side : sides)
    if (!(*side)(pictures[0], windows[0])) return false;
  return true;
}

// Ours and the peer's rounds alternating; milliseconds a picture.
Measured Race(const std::vector<Picture>& pictures, std::vector<QImage>& windows, const Convert& ours,
              const Convert& peer) {
  std::vector<double> wall[2];
  if (!Ready(pictures, windows, {&ours, &peer})) return {};
  Measured measured;
  measured.cpu = bench::Alternate(
      kRounds, [&] { return Round(pictures, windows, ours, wall[0]); },
      [&] { return Round(pictures, windows, peer, wall[1]); });
  measured.wall = {wall[0], wall[1]};
  return measured;
}

// Ours beside two peers, from the same rounds of ours.
std::pair<Measured, Measured> RaceTwo(const std::vector<Picture>& pictures, std::vector<QImage>& windows,
                                      const Convert& ours, const Convert& first, const Convert& second) {
  std::vector<double> wall[3];
  if (!Ready(pictures, windows, {&ours, &first, &second})) return {};
  const std::array<bench::Rounds, 2> cpu = bench::Alternate(
      kRounds, [&] { return Round(pictures, windows, ours, wall[0]); },
      [&] { return Round(pictures, windows, first, wall[1]); },
      [&] { return Round(pictures, windows, second, wall[2]); });
  return {{cpu[0], {wall[0], wall[1]}}, {cpu[1], {wall[0], wall[2]}}};
}

struct Row {
  std::string what;
  Measured measured;
  std::string peer;
};

}  // namespace

int main() {
  std::vector<QImage> windows;
  for (int k = 0; k < kWindows; ++k) {
    windows.emplace_back(kWidth, kHeight, QImage::Format_RGB32);
    if (windows.back().isNull()) return 1;
    windows.back().fill(0);
  }
  QImage staging(kWidth, kHeight, QImage::Format_RGB32);
  if (staging.isNull()) return 1;
  const auto view = [](QImage& image) {
    return gfx::HostSurfaceLayout{D3DFMT_X8R8G8B8,
                                  static_cast<UINT>(image.width()),
                                  static_cast<UINT>(image.height()),
                                  static_cast<INT>(image.bytesPerLine()),
                                  0,
                                  static_cast<std::size_t>(image.sizeInBytes())};
  };
  const gfx::HostSurfaceLayout windowLayout = view(windows[0]);
  const auto windowPitch = static_cast<int>(windows[0].bytesPerLine());
  const std::vector<Picture> nv12 = Pictures(D3DFMT_NV12);
  const std::vector<Picture> p010 = Pictures(D3DFMT_P010);
  constexpr int kShownWidth = 1280;
  constexpr int kShownHeight = 720;

  gfx::Nv12ScaledToArgb converter;
  const Convert oursNv12 = [&](const Picture& picture, QImage& window) {
    const gfx::PictureView in = picture.View();
    return converter.Convert(in.planes[0], in.pitches[0], in.planes[1], in.pitches[1], kWidth, kHeight, kBt709Limited,
                             window.bits(), windowPitch, kWidth, kHeight);
  };
  gfx::ConverterCache cache;
  const auto oursInBands = [&](int width, int height) {
    return [&, width, height](const Picture& picture, QImage& window) {
      return gfx::ConvertToRgb(cache, picture.View(), {0, 0, kWidth, kHeight}, kBt709Limited,
                               {window.bits(), windowLayout}, {0, 0, width, height}) == S_OK;
    };
  };
  const Convert peerNv12 = [&](const Picture& picture, QImage& window) {
    const gfx::PictureView in = picture.View();
    return libyuv::NV12ToARGBMatrix(in.planes[0], in.pitches[0], in.planes[1], in.pitches[1], window.bits(),
                                    windowPitch, &libyuv::kYuvH709Constants, kWidth, kHeight) == 0;
  };
  const Convert oursP010 = [&](const Picture& picture, QImage& window) {
    const gfx::PictureView in = picture.View();
    const gfx::YuvRegion region{
        gfx::YuvLayout::Planar16, {in.planes[0], in.planes[1]}, {in.pitches[0], in.pitches[1]}, kWidth, kHeight};
    gfx::ConvertYuvRowsToArgb(region, kBt709Limited, window.bits(), windowPitch, kShownWidth, kShownHeight, 0,
                              kShownHeight);
    return true;
  };
  const Convert peerP010 = [&](const Picture& picture, QImage& window) {
    const gfx::PictureView in = picture.View();
    const auto* luma = reinterpret_cast<const std::uint16_t*>(in.planes[0]);
    const auto* chroma = reinterpret_cast<const std::uint16_t*>(in.planes[1]);
    return libyuv::P010ToARGBMatrix(luma, in.pitches[0] / 2, chroma, in.pitches[1] / 2, staging.bits(),
                                    static_cast<int>(staging.bytesPerLine()), &libyuv::kYuvH709Constants, kWidth,
                                    kHeight) == 0 &&
           libyuv::ARGBScale(staging.bits(), static_cast<int>(staging.bytesPerLine()), kWidth, kHeight, window.bits(),
                             windowPitch, kShownWidth, kShownHeight, libyuv::kFilterBilinear) == 0;
  };

  std::vector<Row> rows = {
      {"NV12 own size, one thread", Race(nv12, windows, oursNv12, peerNv12), "libyuv NV12ToARGBMatrix"},
      {"NV12 own size, ConvertToRgb", Race(nv12, windows, oursInBands(kWidth, kHeight), peerNv12),
       "libyuv NV12ToARGBMatrix"},
      {"P010 to 1280x720, one thread", Race(p010, windows, oursP010, peerP010), "libyuv P010ToARGBMatrix + ARGBScale"},
      {"P010 to 1280x720, ConvertToRgb", Race(p010, windows, oursInBands(kShownWidth, kShownHeight), peerP010),
       "libyuv P010ToARGBMatrix + ARGBScale"},
  };

  // NV12 shown smaller, on one thread; the planes libyuv scales first.
  std::vector<std::uint8_t> scaledNv12(std::size_t(kWidth) * kHeight * 3 / 2);
  struct Size {
    int width;
    int height;
  };
  for (const Size shown : {Size{960, 540}, Size{640, 360}, Size{480, 270}}) {
    const Convert ours = [&](const Picture& picture, QImage& window) {
      const gfx::PictureView in = picture.View();
      return converter.Convert(in.planes[0], in.pitches[0], in.planes[1], in.pitches[1], kWidth, kHeight, kBt709Limited,
                               window.bits(), windowPitch, shown.width, shown.height);
    };
    const Convert convertThenScale = [&](const Picture& picture, QImage& window) {
      return peerNv12(picture, staging) &&
             libyuv::ARGBScale(staging.bits(), static_cast<int>(staging.bytesPerLine()), kWidth, kHeight, window.bits(),
                               windowPitch, shown.width, shown.height, libyuv::kFilterBilinear) == 0;
    };
    const Convert scaleThenConvert = [&](const Picture& picture, QImage& window) {
      const gfx::PictureView in = picture.View();
      std::uint8_t* luma = scaledNv12.data();
      std::uint8_t* chroma = luma + std::ptrdiff_t{shown.width} * shown.height;
      const int chromaWidth = (shown.width + 1) / 2 * 2;
      return libyuv::NV12Scale(in.planes[0], in.pitches[0], in.planes[1], in.pitches[1], kWidth, kHeight, luma,
                               shown.width, chroma, chromaWidth, shown.width, shown.height, libyuv::kFilterBox) == 0 &&
             libyuv::NV12ToARGBMatrix(luma, shown.width, chroma, chromaWidth, window.bits(), windowPitch,
                                      &libyuv::kYuvH709Constants, shown.width, shown.height) == 0;
    };
    const std::string what = "NV12 to " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    auto [converted, scaled] = RaceTwo(nv12, windows, ours, convertThenScale, scaleThenConvert);
    rows.push_back({what + ", one thread", converted, "libyuv NV12ToARGBMatrix + ARGBScale bilinear"});
    rows.push_back({what + ", one thread", scaled, "libyuv NV12Scale box + NV12ToARGBMatrix"});
  }
  std::printf("1080p BT.709 limited range into BGRA images, %d pictures a round; libyuv on one thread\n",
              kPicturesPerRound);
  bool measured = true;
  for (const bool cpu : {true, false}) {
    const bench::RoundsTable table(cpu ? "CPU ms" : "wall ms", kRounds);
    for (const Row& row : rows) {
      const bench::Rounds& rounds = cpu ? row.measured.cpu : row.measured.wall;
      measured = measured && !rounds.Failed();
      table.Row(row.what, rounds, row.peer);
    }
  }
  return measured ? 0 : 1;
}
