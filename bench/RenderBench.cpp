// Times 1080p NV12 frames through each renderer's RenderFrame into an
// offscreen present target of 1280x720, beside libyuv doing the same
// picture work called directly on the same frames in the same run:
// NV12ToARGBMatrix into a 1080p buffer and ARGBScale into the rectangle the
// renderers fill (the back buffer less an inset of 2 window pixels). For
// each renderer, it and libyuv take turns over 5 rounds of 60 frames, the
// side that goes first changing each round. The Direct3D 11 renderer hands
// the window a picture that is drawn only when the window paints, so its
// rounds paint the target after each frame. Prints each side's median frame
// rate with its spread and the median ratio (ours / libyuv's, target 0.8 or
// more); fails only when a measurement could not be made.

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <QApplication>
#include <cstdio>
#include <vector>

#include "AlternatingRounds.h"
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
// RenderFrame takes this as it is, in window pixels, while LibyuvFramesPerSecond converts it to
// pixels of the 1080p buffer, so a change here moves both sides together.
constexpr UINT kInset = 2;
// A round of 60 draws goes through the 8 frames seven times and then draws the first four once
// more.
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
    // One failed frame gives up the whole set. The empty vector makes main stop, so no rate is
    // ever taken over fewer than kFrames frames.
    if (FAILED(CRovaSystemMemoryVideoFrame::Create(frame.ReleaseAndGetAddressOf(), format, nullptr))) return {};
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    BYTE* pixels = memory->GetBufferPointer();
    const INT pitch = format->GetStride();
    // NV12 holds 1080 luma rows and then 540 rows of interleaved chroma, 1620 in all, with kWidth
    // bytes of picture in each. Rows start pitch bytes apart, so any padding is skipped. Each
    // frame is shifted by 17 from the one before, 119 at the last, so all eight still differ after
    // the mask.
    for (int y = 0; y < kHeight * 3 / 2; ++y)
      for (int x = 0; x < kWidth; ++x) pixels[std::size_t(y) * pitch + x] = BYTE((x + 3 * y + 17 * k) & 0xff);
    frames.push_back(frame);
  }
  return frames;
}

// Milliseconds of draw over one round of frames, or -1 when a frame failed.
template <typename Draw>
double RoundMs(const std::vector<ComPtr<IRovaVideoFrame>>& frames, Draw draw) {
  bool drawn = true;
  const double ms = bench::TimedMs([&] {
    for (int k = 0; k < kFramesPerRound; ++k) drawn = draw(frames[std::size_t(k % kFrames)].Get()) && drawn;
  });
  return drawn ? ms : -1;
}

// One round of the same picture work on libyuv.
double LibyuvRoundMs(const std::vector<ComPtr<IRovaVideoFrame>>& frames, IRovaVideoInfo* format) {
  std::vector<std::uint8_t> argb(std::size_t(kWidth) * kHeight * 4);
  std::vector<std::uint8_t> target(std::size_t(kWidth) * kHeight * 4);
  const int dx = kInset * kWidth / kWindowWidth;
  const int dy = kInset * kHeight / kWindowHeight;
  const INT pitch = format->GetStride();
  return RoundMs(frames, [&](IRovaVideoFrame* frame) {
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
    bool paints;  // the window must paint for the picture to be drawn
  };
  Renderer renderers[3]{{"Direct3D 9 renderer", nullptr, false},
                        {"DXVA2 renderer", nullptr, false},
                        {"Direct3D 11 renderer", nullptr, true}};
  if (FAILED(CD3D9Renderer::Create(renderers[0].renderer.ReleaseAndGetAddressOf(), nullptr, target.Handle(),
                                   format.Get(), 0)) ||
      FAILED(CDxva2Renderer::Create(renderers[1].renderer.ReleaseAndGetAddressOf(), nullptr, target.Handle(),
                                    format.Get(), 0x101, 0, 0)) ||
      FAILED(CDxgiRenderer::Create(renderers[2].renderer.ReleaseAndGetAddressOf(), nullptr, nullptr, target.Handle(),
                                   format.Get(), 5, 0, 0)))
    return 1;

  std::printf("1080p NV12 through RenderFrame into a %dx%d offscreen target, rounds of %d frames\n", kWindowWidth,
              kWindowHeight, kFramesPerRound);
  const bench::RoundsTable table("fps", kRounds, 22);
  bool measured = true;
  for (const Renderer& row : renderers) {
    const bench::Rounds rounds = bench::Alternate(
        kRounds,
        [&] {
          return RoundMs(frames, [&](IRovaVideoFrame* frame) {
            const bool drawn = row.renderer->RenderFrame(frame, 0, kInset) == S_OK;
            if (row.paints) target.repaint();
            return drawn;
          });
        },
        [&] { return LibyuvRoundMs(frames, format.Get()); });
    if (rounds.Failed()) {
      std::fprintf(stderr, "%s: a frame could not be drawn\n", row.what);
      measured = false;
      continue;
    }
    const bench::Rounds rates = rounds.PerSecond(kFramesPerRound);
    char note[64];
    std::snprintf(note, sizeof note, "target ratio %.1f: %s", kTargetRatio,
                  rates.Ratio().median >= kTargetRatio ? "met" : "MISSED");
    table.Row(row.what, rates, "libyuv NV12ToARGBMatrix + ARGBScale", note);
  }
  return measured ? 0 : 1;
}
