/*
 * Drives the renderer made by CD3D9Renderer::Create through its IRovaRenderer interface and judges
 * it by return codes and by the picture its target window last presented. The usual path is a
 * target of a chosen size, a renderer made for a FrameShape, a frame of that shape filled with
 * known bytes, one RenderFrame, then pixels read from LastPresented. Expected pixels come from
 * corner marks of known colour, from ffmpeg's conversion of the same bars, or from an earlier draw
 * by the same renderer. Tests that limit the adapter put their ScopedHostAdapter in place before
 * the renderer is created.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "FfmpegReference.h"
#include "RendererTestFrames.h"
#include "RovaTool/renderers/CD3D9Renderer.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;
using platform::gfx::HostAdapterOffer;
using platform::gfx::ScopedHostAdapter;

// A failed Create is only recorded here, since a gtest ASSERT cannot be used in a function that
// returns a value. The pointer may then be null, so callers assert on it before the first call.
ComPtr<IRovaRenderer> MakeRenderer(HWND window, const FrameShape& track, IRovaLogger* logger = nullptr) {
  ComPtr<IRovaRenderer> renderer;
  EXPECT_EQ(CD3D9Renderer::Create(renderer.ReleaseAndGetAddressOf(), logger, window, MakeFormat(track).Get(), 0), S_OK);
  return renderer;
}

// A null image counts as not black, so a window that was never presented to cannot pass for one
// that was cleared. The mask drops alpha: 0xff000000 and 0x00000000 are both black.
bool AllBlack(const QImage& image) {
  if (image.isNull()) return false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != 0) return false;
  return true;
}

TEST(D3D9Renderer, ModesItDoesNotOffer) {
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), {VideoFourCC_NV12, 64, 48});
  ASSERT_TRUE(renderer);
  // A refused mode must leave the getter at the value it had before, here 0, and 3 for the pause
  // field mode below.
  EXPECT_EQ(renderer->SetDeinterlaceMode(5), E_NOINTERFACE);
  EXPECT_EQ(renderer->GetDeinterlaceMode(), 0);
  EXPECT_EQ(renderer->SetPauseFieldMode(1), E_NOINTERFACE);
  EXPECT_EQ(renderer->GetPauseFieldMode(), 3);
  EXPECT_EQ(renderer->SetAspectMode(2), S_OK);
  EXPECT_EQ(renderer->GetAspectMode(), 2);
  // 33 is no quarter turn, yet the setter takes it and the getter returns it unrounded.
  EXPECT_EQ(renderer->SetRotation(33), S_OK);
  EXPECT_EQ(renderer->GetRotation(), 33);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(renderer->QueryInterface(IID_IUnknown, unknown.ReleaseAndGetVoidAddress()), S_OK);
  ComPtr<IRovaVideoFrame> notOffered;
  EXPECT_EQ(renderer->QueryInterface(IID_IRovaVideoFrame, notOffered.ReleaseAndGetVoidAddress()), E_NOINTERFACE);
}

TEST(D3D9Renderer, NullFrameAndZeroSizedWindowPresentBlack) {
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), {VideoFourCC_BGRA, 64, 48});
  ASSERT_TRUE(renderer);
  // A null frame is no error: it succeeds and still presents, which is how the window gets
  // cleared.
  EXPECT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_OK);
  EXPECT_TRUE(AllBlack(target->LastPresented()));

  // A visible picture is drawn first, so that the black found after the resize must come from the
  // last RenderFrame and not be left over from the null frame above.
  const Bytes marked = CornerMarkedBgra(64, 48, 12);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame({VideoFourCC_BGRA, 64, 48, 0, RovaMakePair(25, 1), 2, true}, &marked);
  ASSERT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_OK);
  EXPECT_FALSE(AllBlack(target->LastPresented()));
  target->resize(0, 0);
  // Lets pending window events be handled, so the renderer meets the new size at its next call.
  QCoreApplication::processEvents();
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_OK);
  EXPECT_TRUE(AllBlack(target->LastPresented()));
}

TEST(D3D9Renderer, PictureWithoutAreaDrawsNothing) {
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), {VideoFourCC_BGRA, 64, 48});
  ASSERT_TRUE(renderer);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame({VideoFourCC_BGRA, 64, 48});
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // The size is changed in the format record obtained from the frame, after the renderer was made
  // for 64 x 48, so the empty width can only be noticed while rendering.
  format->SetSize(RovaMakePair(0, 48));
  // S_FALSE is still a success code, so a caller testing with SUCCEEDED sees no failure. Unlike a
  // null frame, nothing is presented at all and the target's image stays null.
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_FALSE);
  EXPECT_TRUE(target->LastPresented().isNull());
}

TEST(D3D9Renderer, FrameOfUnknownMemoryKindIsRefusedAndTheNextDraws) {
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), {VideoFourCC_BGRA, 64, 48});
  ASSERT_TRUE(renderer);
  const Bytes marked = CornerMarkedBgra(64, 48, 12);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame({VideoFourCC_BGRA, 64, 48, 0, RovaMakePair(25, 1), 2, true}, &marked);
  // The refusal must not spoil the renderer: the same object then draws the ordinary frame, whose
  // top left mark is red at pixel (2, 2).
  EXPECT_EQ(renderer->RenderFrame(MakeFrameOfUnknownKind(frame.Get()).Get(), 0, 0), E_NOTIMPL);
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_OK);
  EXPECT_TRUE(Near(target->LastPresented().pixel(2, 2), 0xff0000));
}

TEST(D3D9Renderer, DevicesAreTriedInOrderAndAFailingSetUpIsLogged) {
  HostAdapterOffer offer;
  // Refusing every attempt makes Create walk its whole list of devices; accepting one would end
  // the walk early.
  offer.refuseDevice = [](D3DDEVTYPE, DWORD) { return true; };
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(64, 48);
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaRenderer> renderer;
  // Create is called directly because MakeRenderer expects success.
  EXPECT_EQ(CD3D9Renderer::Create(renderer.ReleaseAndGetAddressOf(), logger.Get(), target->Handle(),
                                  MakeFormat({VideoFourCC_NV12, 64, 48}).Get(), 0),
            E_FAIL);
  EXPECT_FALSE(renderer);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"CreateD3dDevice() failed"));
  const auto journal = platform::gfx::TakeHostAdapterJournal();
  // From hardware with hardware vertex processing, through hardware with software vertex
  // processing, to the reference device. Comparing whole vectors also catches a missing, repeated
  // or additional attempt.
  const std::vector<std::pair<D3DDEVTYPE, DWORD>> order{
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED}};
  EXPECT_EQ(journal.deviceAttempts, order);
}

// The quad's corners as the window shows them, for a corner-marked picture.
TEST(D3D9Renderer, RotatedQuadTurnsThePictureClockwise) {
  const Bytes marked = CornerMarkedBgra(64, 48, 12);
  const FrameShape shape{VideoFourCC_BGRA, 64, 48, 0, RovaMakePair(25, 1), 2, true};
  constexpr QRgb red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, white = 0xffffff;
  const struct {
    INT rotation;
    // Where the picture lands in the window. Turned by 90 degrees, 64 x 48 becomes 48 x 64;
    // fitting 64 rows into 48 scales by 0.75 to 36 x 48, and (64 - 36) / 2 leaves a bar of 14
    // columns on the left. The bottom left mark, blue, moves to the top left.
    QRect shown;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {{0, {0, 0, 64, 48}, red, green, blue, white},
               {90, {14, 0, 36, 48}, blue, red, white, green},
               {180, {0, 0, 64, 48}, white, blue, green, red},
               {270, {14, 0, 36, 48}, green, white, red, blue}};
  for (const auto& c : cases) {
    const auto target = MakeTarget(64, 48);
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->SetRotation(c.rotation), S_OK);
    ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &marked).Get(), 0, 0), S_OK);
    const QImage shown = target->LastPresented();
    const QRect& r = c.shown;
    // Samples lie one pixel inside the picture, clear of its edges. QRect::right() is the last
    // column inside, so for left 14 and width 36 it is 49 and column 48 is read.
    EXPECT_TRUE(Near(shown.pixel(r.left() + 1, r.top() + 1), c.topLeft)) << c.rotation;
    EXPECT_TRUE(Near(shown.pixel(r.right() - 1, r.top() + 1), c.topRight)) << c.rotation;
    EXPECT_TRUE(Near(shown.pixel(r.left() + 1, r.bottom() - 1), c.bottomLeft)) << c.rotation;
    EXPECT_TRUE(Near(shown.pixel(r.right() - 1, r.bottom() - 1), c.bottomRight)) << c.rotation;
    // Only the quarter turns leave a bar; its last column, 13, must be black.
    if (r.left() > 0) {
      EXPECT_EQ(shown.pixel(r.left() - 1, r.top() + 1) & 0xffffff, 0u) << c.rotation;
    }
  }
}

// Back buffers are reused once presented: after pictures that filled the
// whole buffer, the bands a narrower picture, upright or turned, leaves are
// black again.
TEST(D3D9Renderer, ColourBarsMatchFfmpeg) {
  constexpr int kWidth = 256, kHeight = 144;
  for (const BarsFormat& format : kBarsFormats)
    for (const bool bt709 : {false, true})
      for (const bool fullRange : {false, true}) {
        const std::string name =
            std::string(format.name) + (bt709 ? " 709" : " 601") + (fullRange ? " full" : " limited");
        const std::optional<Bytes> bars = FfmpegBars(format.pixelFormat, kWidth, kHeight, bt709, fullRange);
        ASSERT_TRUE(bars) << name;
        const std::optional<Bytes> expected =
            FfmpegBgra(*bars, format.pixelFormat, kWidth, kHeight, bt709, fullRange, Rounding::ColourConverter);
        ASSERT_TRUE(expected) << name;
        const FrameShape shape{format.fourCC, kWidth, kHeight, 0, RovaMakePair(25, 1), 2, fullRange, bt709 ? 1 : 6};
        // The window has the picture's own size, so scaling plays no part and the small tolerance
        // below covers colour conversion alone.
        const auto target = MakeTarget(kWidth, kHeight);
        const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
        ASSERT_TRUE(renderer);
        ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK) << name;
        EXPECT_LE(LargestColourDifference(BgraBytes(target->LastPresented()), *expected), 2) << name;
      }
}

// A 4:3 picture in a 16:9 window is squeezed into the middle of the back
// buffer, which the window then stretches back to shape. A picture drawn
// scaled is converted straight to the size shown, each chroma plane
// interpolated and scaled by one cubic as ffmpeg's is, the luma scaled
// bilinearly: the two part only at the bars' sharp edges.
TEST(D3D9Renderer, ScaledPresentMatchesFfmpegScale) {
  constexpr int kWidth = 320, kHeight = 240;
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, true, false);
  ASSERT_TRUE(bars);
  const std::optional<Bytes> expected =
      FfmpegBgra(*bars, "nv12", kWidth, kHeight, true, false, Rounding::ColourConverter, "240:240");
  ASSERT_TRUE(expected);
  const FrameShape shape{VideoFourCC_NV12, kWidth, kHeight, RovaMakePair(4, 3), RovaMakePair(25, 1), 2, false, 1};
  const auto target = MakeTarget(640, 360);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK);
  // In a 640 x 360 window a 4:3 picture is 480 wide, three quarters of the width. Three quarters
  // of the 320 buffer columns are 240, which leaves 40 on each side, hence the cut at 40 and the
  // reference scaled to 240:240.
  const QImage shown = target->LastPresented().copy(40, 0, 240, 240);
  // The filter is false for the fourth byte of each pixel, alpha, so only colour is compared.
  EXPECT_GE(Psnr(BgraBytes(shown), *expected, [](std::size_t i) { return i % 4 != 3; }), 38.0);
  // Column 39 is the last one of the left bar.
  EXPECT_EQ(target->LastPresented().pixel(39, 100) & 0xffffff, 0u);
}

TEST(D3D9Renderer, PictureAboveTheTextureLimitIsHalvedBeforeUpload) {
  HostAdapterOffer offer;
  // Both sides exceed 32, and one halving to 32 x 24 is enough to fit.
  offer.maxTextureWidth = offer.maxTextureHeight = 32;
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_BGRA, 64, 48, 0, RovaMakePair(25, 1), 2, true};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  const Bytes marked = CornerMarkedBgra(64, 48, 12);
  // The half turn brings the white mark to the top left, so the check shows that the reduced
  // picture is still drawn turned.
  ASSERT_EQ(renderer->SetRotation(180), S_OK);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &marked).Get(), 0, 0), S_OK);
  EXPECT_TRUE(Near(target->LastPresented().pixel(1, 1), 0xffffff));
}

// A format record claiming more rows than the frame's buffer holds: the
// frame is refused, not read past.
TEST(D3D9Renderer, FrameSmallerThanItsFormatIsNotReadPast) {
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(shape);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // At 64 bytes a row, NV12 needs 64 * 48 * 3 / 2 = 4608 bytes, while the claimed 480 rows would
  // need 46080.
  format->SetSize(RovaMakePair(64, 480));
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), E_FAIL);
}

TEST(D3D9Renderer, TextureFrameShowsAsTheSystemMemoryFrame) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", 64, 48, true, false);
  ASSERT_TRUE(bars);
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 2, false, 1};
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK);
  // Kept before the second draw replaces what the target last presented. The comparison is exact
  // because both frames carry the same bars.
  const QImage fromSystemMemory = target->LastPresented();
  ASSERT_EQ(renderer->RenderFrame(MakeNv12TextureFrame(shape, *bars, device.Get()).Get(), 0, 0), S_OK);
  EXPECT_EQ(target->LastPresented(), fromSystemMemory);
}

// The 3D half is shown upright; turned, the whole picture is drawn.
TEST(D3D9Renderer, ThreeDHalvesAndTheTurnedWholePicture) {
  const Bytes marked = CornerMarkedBgra(64, 48, 12);
  const FrameShape shape{VideoFourCC_BGRA, 64, 48, RovaMakePair(4, 3), RovaMakePair(25, 1), 2, true};
  constexpr QRgb red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, white = 0xffffff, grey = 0x808080;
  // A half fills the window, so two of its corners are marks and the other two come from the
  // picture's middle, which is grey. Mode 1 shows the left half, 2 the right, 3 the top and 4 the
  // bottom. The last row has the four marks of a plain 180 degree turn, so mode 3 no longer cuts
  // the picture.
  const struct {
    INT mode3D;
    INT rotation;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {{1, 0, red, grey, blue, grey},
               {2, 0, grey, green, grey, white},
               {3, 0, red, green, grey, grey},
               {4, 0, grey, grey, blue, white},
               {3, 180, white, blue, green, red}};
  for (const auto& c : cases) {
    const auto target = MakeTarget(64, 48);
    // Created here and not by MakeRenderer, which passes 0 as the last argument.
    ComPtr<IRovaRenderer> renderer;
    // In step with the display: the present waits for the screen's tick.
    ASSERT_EQ(CD3D9Renderer::Create(renderer.ReleaseAndGetAddressOf(), nullptr, target->Handle(),
                                    MakeFormat(shape).Get(), 0x1),
              S_OK);
    ASSERT_EQ(renderer->Set3DMode(c.mode3D), S_OK);
    ASSERT_EQ(renderer->SetRotation(c.rotation), S_OK);
    ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &marked).Get(), 0, 0), S_OK);
    const QImage shown = target->LastPresented();
    EXPECT_TRUE(Near(shown.pixel(1, 1), c.topLeft)) << c.mode3D << " " << c.rotation;
    EXPECT_TRUE(Near(shown.pixel(62, 1), c.topRight)) << c.mode3D << " " << c.rotation;
    EXPECT_TRUE(Near(shown.pixel(1, 46), c.bottomLeft)) << c.mode3D << " " << c.rotation;
    EXPECT_TRUE(Near(shown.pixel(62, 46), c.bottomRight)) << c.mode3D << " " << c.rotation;
  }
}

}  // namespace
