// Times 1080p NV12 frames through each renderer's RenderFrame into an
// offscreen present target of 1280x720, beside libyuv doing the same
// picture work called directly on the same frames in the same run:
// NV12ToARGB into a 1080p buffer and ARGBScale into the rectangle the
// renderers fill (the back buffer less an inset of 2 window pixels). Prints
// both frame rates and their ratio (ours / libyuv's, target 0.8 or more);
// fails only when a measurement could not be made.

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <QApplication>
#include <cstdio>
#include <vector>

#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool/frames/CRovaSystemMemoryVideoFrame.h"
#include "RovaTool/records/CRovaVideoInfo.h"
#include "RovaTool/renderers/CD3D9Renderer.h"
#include "RovaTool/renderers/CDxgiRenderer.h"
#include "RovaTool/renderers/CDxva2Renderer.h"
#include "platform/gfx/PresentTarget.h"

namespace {

using platform::ComPtr;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr UINT kInset = 2;
constexpr int kFrames = 8;
constexpr int kRounds = 5;
constexpr int kFramesPerRound = 60;
constexpr double kTargetRatio = 0.8;

ComPtr<IRovaVideoInfo> TrackFormat() {
  ComPtr<IRovaVideoInfo> format;
  if (FAILED(CRovaVideoInfo::Create(format.ReleaseAndGetAddressOf()))) return nullptr;
  bench::Require(format->SetFourCC(VideoFourCC_NV12), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  bench::Require(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), "SetDisplayAspectRatio");
  format->SetFrameRate(RovaMakePair(30, 1));
  format->SetFieldOrder(2);
  return format;
}

// Frames that differ from one another, so no cache holds a finished picture.
std::vector<ComPtr<IRovaVideoFrame>> SourceFrames(IRovaVideoInfo* format) {
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (int k = 0; k < kFrames; ++k) {
    ComPtr<IRovaVideoFrame> frame;
    if (FAILED(CRovaSystemMemoryVideoFrame::Create(frame.ReleaseAndGetAddressOf(), format, nullptr))) return {};
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    BYTE* pixels = memory->GetBufferPointer();
    const INT pitch = format->GetStride();
    for (int y = 0; y < kHeight * 3 / 2; ++y)
      for (int x = 0; x < kWidth; ++x) pixels[std::size_t(y) * pitch + x] = BYTE((x + 3 * y + 17 * k) & 0xff);
    frames.push_back(frame);
  }
  return frames;
}

// Frames per second of draw over the frames, the median of the rounds.
template <typename Draw>
double FramesPerSecond(const std::vector<ComPtr<IRovaVideoFrame>>& frames, Draw draw) {
  std::vector<double> rates;
  for (int round = 0; round < kRounds; ++round) {
    bool drawn = true;
    const double ms = bench::TimedMs([&] {
      for (int k = 0; k < kFramesPerRound; ++k) drawn = draw(frames[std::size_t(k % kFrames)].Get()) && drawn;
    });
    if (!drawn || ms <= 0) return -1;
    rates.push_back(1000.0 * kFramesPerRound / ms);
  }
  return bench::Percentile(rates, 0.5);
}

double LibyuvFramesPerSecond(const std::vector<ComPtr<IRovaVideoFrame>>& frames, IRovaVideoInfo* format) {
  std::vector<std::uint8_t> argb(std::size_t(kWidth) * kHeight * 4);
  std::vector<std::uint8_t> target(std::size_t(kWidth) * kHeight * 4);
  const int dx = kInset * kWidth / kWindowWidth;
  const int dy = kInset * kHeight / kWindowHeight;
  const INT pitch = format->GetStride();
  return FramesPerSecond(frames, [&](IRovaVideoFrame* frame) {
    const BYTE* pixels = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer();
    if (libyuv::NV12ToARGBMatrix(pixels, pitch, pixels + std::size_t(pitch) * kHeight, pitch, argb.data(), kWidth * 4,
                                 &libyuv::kYuvH709Constants, kWidth, kHeight) != 0)
      return false;
    return libyuv::ARGBScale(argb.data(), kWidth * 4, kWidth, kHeight,
                             target.data() + (std::size_t(dy) * kWidth + dx) * 4, kWidth * 4, kWidth - 2 * dx,
                             kHeight - 2 * dy, libyuv::kFilterBilinear) == 0;
  });
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const ComPtr<IRovaVideoInfo> format = TrackFormat();
  const std::vector<ComPtr<IRovaVideoFrame>> frames = format ? SourceFrames(format.Get()) : decltype(frames){};
  if (frames.empty()) return 1;

  platform::gfx::PresentTarget target;
  target.resize(kWindowWidth, kWindowHeight);
  target.show();
  QApplication::processEvents();

  struct Renderer {
    const char* what;
    ComPtr<IRovaRenderer> renderer;
  };
  Renderer renderers[3]{
      {"Direct3D 9 renderer", nullptr}, {"DXVA2 renderer", nullptr}, {"Direct3D 11 renderer", nullptr}};
  if (FAILED(CD3D9Renderer::Create(renderers[0].renderer.ReleaseAndGetAddressOf(), nullptr, target.Handle(),
                                   format.Get(), 0)) ||
      FAILED(CDxva2Renderer::Create(renderers[1].renderer.ReleaseAndGetAddressOf(), nullptr, target.Handle(),
                                    format.Get(), 0x101, 0, 0)) ||
      FAILED(CDxgiRenderer::Create(renderers[2].renderer.ReleaseAndGetAddressOf(), nullptr, nullptr, target.Handle(),
                                   format.Get(), 5, 0, 0)))
    return 1;

  std::printf("1080p NV12 through RenderFrame into a %dx%d offscreen target, median of %d rounds of %d frames\n",
              kWindowWidth, kWindowHeight, kRounds, kFramesPerRound);
  const bench::Table table("fps", 22);
  bool measured = true;
  for (Renderer& row : renderers) {
    const double ours = FramesPerSecond(
        frames, [&](IRovaVideoFrame* frame) { return row.renderer->RenderFrame(frame, 0, kInset) == S_OK; });
    const double peer = LibyuvFramesPerSecond(frames, format.Get());
    char note[64];
    std::snprintf(note, sizeof note, "target ratio %.1f: %s", kTargetRatio,
                  bench::Ratio(ours, peer) >= kTargetRatio ? "met" : "MISSED");
    table.Row(row.what, ours, peer, "libyuv NV12ToARGBMatrix + ARGBScale", note);
    measured = measured && ours > 0 && peer > 0;
  }
  return measured ? 0 : 1;
}
