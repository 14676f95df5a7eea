/*
 * Checks how CDxva2Renderer chooses its video processor, times its samples and uploads its
 * pictures, by reading the calls recorded by the adapter and the image last presented. Where a
 * test needs a particular adapter it fills in a HostAdapterOffer and puts it in place with
 * ScopedHostAdapter before the renderer is created, since the processor is chosen during creation.
 * The journal is shared and is emptied each time it is taken, so a count covers only the calls
 * since the last taking. The last test runs without an offer and expects an empty journal.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <string>

#include "RendererTestFrames.h"
#include "RovaTool/renderers/CDxva2Renderer.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/RecordingLogger.h"
#include "support/Screenshot.h"

namespace {

using platform::ComPtr;
using platform::gfx::HostAdapterJournal;
using platform::gfx::HostAdapterOffer;
using platform::gfx::ScopedHostAdapter;
using platform::gfx::TakeHostAdapterJournal;

// Expects Create to succeed but cannot stop the test from here, so callers check the returned
// pointer before using it. Tests of a failing set-up call Create themselves.
ComPtr<IRovaRenderer> MakeRenderer(HWND window, const FrameShape& track, INT deinterlaceCode = 0,
                                   IRovaLogger* logger = nullptr) {
  ComPtr<IRovaRenderer> renderer;
  EXPECT_EQ(CDxva2Renderer::Create(renderer.ReleaseAndGetAddressOf(), logger, window, MakeFormat(track).Get(),
                                   deinterlaceCode, 0, 0),
            S_OK);
  return renderer;
}

TEST(Dxva2Renderer, ProcessorCandidatesFollowTheDeinterlaceCode) {
  // A GUID that is none of the DXVA2 constants plays the driver's own processor device.
  const GUID driverFirst = platform::MakeGuid("11111111-2222-3333-4444-555555555555");
  const struct {
    INT code;
    std::vector<GUID> attempts;
  } cases[] = {
      {5, {DXVA2_VideoProcBobDevice, DXVA2_VideoProcProgressiveDevice, DXVA2_VideoProcSoftwareDevice}},
      {9, {driverFirst, DXVA2_VideoProcBobDevice, DXVA2_VideoProcProgressiveDevice, DXVA2_VideoProcSoftwareDevice}},
      {10, {driverFirst, DXVA2_VideoProcBobDevice, DXVA2_VideoProcProgressiveDevice, DXVA2_VideoProcSoftwareDevice}},
      {0, {DXVA2_VideoProcProgressiveDevice, DXVA2_VideoProcSoftwareDevice}},
      {1, {DXVA2_VideoProcProgressiveDevice, DXVA2_VideoProcSoftwareDevice}},
  };
  for (const auto& c : cases) {
    HostAdapterOffer offer;
    // The software device is missing from this list and is tried all the same, as the last
    // candidate.
    offer.processorDevices = {driverFirst, DXVA2_VideoProcBobDevice, DXVA2_VideoProcProgressiveDevice};
    // Every candidate is refused, so all of them are tried.
    offer.refusedProcessors = {driverFirst, DXVA2_VideoProcBobDevice, DXVA2_VideoProcProgressiveDevice,
                               DXVA2_VideoProcSoftwareDevice};
    const ScopedHostAdapter adapter(offer);
    const auto target = MakeTarget(64, 48);
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaRenderer> renderer;
    EXPECT_EQ(CDxva2Renderer::Create(renderer.ReleaseAndGetAddressOf(), logger.Get(), target->Handle(),
                                     MakeFormat({VideoFourCC_NV12, 64, 48}).Get(), c.code, 0, 0),
              E_FAIL);
    // The failed Create has still left its attempts in the journal, in the order they were made.
    // Taking them here also clears them for the next code.
    EXPECT_EQ(TakeHostAdapterJournal().processorAttempts, c.attempts) << c.code;
  }
}

// The track's height decides, not the window's, which stays at 48 lines: tracks of 720 and 1080
// lines get BT.709, those of 576 and 480 get BT.601.
TEST(Dxva2Renderer, MatrixFollowsTheTrackHeight) {
  const struct {
    INT height;
    UINT matrix;
  } cases[] = {{720, DXVA2_VideoTransferMatrix_BT709},
               {1080, DXVA2_VideoTransferMatrix_BT709},
               {576, DXVA2_VideoTransferMatrix_BT601},
               {480, DXVA2_VideoTransferMatrix_BT601}};
  for (const auto& c : cases) {
    const ScopedHostAdapter adapter({});
    const auto target = MakeTarget(64, 48);
    // The renderer is a temporary and is released at the end of this statement. That is enough,
    // because the processor description was recorded while it was being created.
    ASSERT_TRUE(MakeRenderer(target->Handle(), {VideoFourCC_NV12, 64, c.height}));
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    ASSERT_EQ(journal.processorDescriptions.size(), 1u);
    EXPECT_EQ(journal.processorDescriptions[0].SampleFormat.VideoTransferMatrix, c.matrix) << c.height;
  }
}

TEST(Dxva2Renderer, BrightnessOfferedWithoutHueKeepsHueAtZero) {
  HostAdapterOffer offer;
  // Only the brightness bit is set, yet entry 2, the hue range, also carries a default of 12. The
  // renderer must go by the bit and leave hue at 0 instead of taking over that default.
  offer.procAmpControls = DXVA2_ProcAmp_Brightness;
  offer.procAmpRanges[0].DefaultValue = DXVA2FloatToFixed(7.5);
  offer.procAmpRanges[2].DefaultValue = DXVA2FloatToFixed(12);
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), {VideoFourCC_NV12, 64, 48});
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_OK);
  const HostAdapterJournal journal = TakeHostAdapterJournal();
  ASSERT_EQ(journal.blits.size(), 1u);
  const DXVA2_ProcAmpValues& values = journal.blits[0].procAmp;
  // DXVA2 fixed-point numbers hold the whole part in Value and the rest in 1/65536 steps in
  // Fraction, so 7.5 is 7 and 0x8000.
  EXPECT_EQ(values.Brightness.Value, 7);
  EXPECT_EQ(values.Brightness.Fraction, 0x8000);
  EXPECT_EQ(values.Hue.Value, 0);
  EXPECT_EQ(values.Hue.Fraction, 0);
}

TEST(Dxva2Renderer, PictureAboveTheTextureLimitIsConvertedToHalfSizeNv12) {
  HostAdapterOffer offer;
  // Both sides of the 8192x4320 picture exceed this limit. Halving them gives 4096x2160, which
  // just fits, and the YUY2 samples become NV12 on the way.
  offer.maxTextureWidth = offer.maxTextureHeight = 4096;
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(160, 90);
  const FrameShape shape{VideoFourCC_YUY2, 8192, 4320};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape).Get(), 0, 0), S_OK);
  const HostAdapterJournal journal = TakeHostAdapterJournal();
  ASSERT_EQ(journal.processorDescriptions.size(), 1u);
  EXPECT_EQ(journal.processorDescriptions[0].SampleWidth, 4096u);
  EXPECT_EQ(journal.processorDescriptions[0].SampleHeight, 2160u);
  ASSERT_EQ(journal.blits.size(), 1u);
  D3DSURFACE_DESC uploaded{};
  // The journal refers to the surface that was blitted, so its description shows the real format
  // and size of the upload, not just what the processor was told.
  ASSERT_EQ(journal.blits[0].current.SrcSurface->GetDesc(&uploaded), S_OK);
  EXPECT_EQ(uploaded.Format, D3DFMT_NV12);
  EXPECT_EQ(uploaded.Width, 4096u);
  EXPECT_EQ(uploaded.Height, 2160u);
  // The presented image has the size of the reduced picture, not that of the 160x90 window.
  EXPECT_EQ(target->LastPresented().size(), QSize(4096, 2160));
}

TEST(Dxva2Renderer, InterlacedTrackPresentsTwiceTheSecondAtMidTime) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(30000, 1001), 0};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 9);
  ASSERT_TRUE(renderer);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape).Get(), 0, 0), S_OK);
  const HostAdapterJournal journal = TakeHostAdapterJournal();
  ASSERT_EQ(journal.blits.size(), 4u);
  // Times count in units of 100 ns: 1001 * 10000000 / 30000 is 333666 after truncation, and the
  // second field is due at half of it, 166833.
  const REFERENCE_TIME frameTime = 1001 * 10000000LL / 30000;
  EXPECT_EQ(journal.blits[0].targetFrame, 0);
  EXPECT_FALSE(journal.blits[0].secondField);
  EXPECT_EQ(journal.blits[1].targetFrame, frameTime / 2);
  EXPECT_TRUE(journal.blits[1].secondField);
  EXPECT_EQ(journal.blits[2].targetFrame, frameTime);
  // The end of the second picture is worked out from the picture count in one division, which
  // gives 667333. Adding up two truncated frame times would give 667332 and drift further with
  // each picture.
  EXPECT_EQ(journal.blits[3].current.End, 2 * 1001 * 10000000LL / 30000);

  // Progressive after code 1: one present per picture.
  const ComPtr<IRovaRenderer> progressive = MakeRenderer(target->Handle(), shape, 1);
  // The picture is still interlaced here; it is code 1 that brings the number of blits down to
  // one.
  ASSERT_TRUE(progressive);
  ASSERT_EQ(progressive->RenderFrame(MakeFrame(shape).Get(), 0, 0), S_OK);
  EXPECT_EQ(TakeHostAdapterJournal().blits.size(), 1u);
}

// The time of a frame is the denominator divided by the numerator, so a rate of 0/1 would mean a
// division by zero. Rendering has to go on regardless, with the start and end of the samples left
// at 0.
TEST(Dxva2Renderer, RateWithoutNumeratorGivesSampleTimesZero) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(0, 1)};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  for (int k = 0; k < 2; ++k) ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape).Get(), 0, 0), S_OK);
  // Naming the member directly in the loop head keeps the temporary journal alive until the loop
  // ends.
  for (const auto& blit : TakeHostAdapterJournal().blits) {
    EXPECT_EQ(blit.current.Start, 0);
    EXPECT_EQ(blit.current.End, 0);
  }
}

// The journal is taken after nearly every step, so each check sees the blits of its own step: one
// for the black frame, none for the refused one, and one for the good frame that follows it.
TEST(Dxva2Renderer, ZeroSizedWindowAndUnknownFramesDrawNothing) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48};
  const auto logger = RecordingLogger::Create();
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 0, logger.Get());
  ASSERT_TRUE(renderer);
  // A missing picture shows the black frame.
  ASSERT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_OK);
  EXPECT_EQ(target->LastPresented().pixel(32, 24) & 0xffffff, 0u);
  EXPECT_EQ(TakeHostAdapterJournal().blits.size(), 1u);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(shape);
  EXPECT_EQ(renderer->RenderFrame(MakeFrameOfUnknownKind(frame.Get()).Get(), 0, 0), E_NOTIMPL);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"Unsupported video frame type : 7"));
  EXPECT_TRUE(TakeHostAdapterJournal().blits.empty());
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_OK);
  EXPECT_EQ(TakeHostAdapterJournal().blits.size(), 1u);

  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // This changes the format object of the frame itself. A picture without rows is skipped with
  // S_FALSE, just like a window without width, while an unknown kind of frame is an error.
  format->SetSize(RovaMakePair(64, 0));
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_FALSE);
  target->resize(0, 48);
  QCoreApplication::processEvents();
  EXPECT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_FALSE);
  // Covers both skipped calls, as the journal was last taken after the good frame.
  EXPECT_TRUE(TakeHostAdapterJournal().blits.empty());
}

// Back buffers are reused once presented: after pictures that filled the
// whole buffer, the bands a narrower picture, upright or turned, leaves are
// black again.
// The processor takes BT.709 for tracks of 720 lines or more, BT.601 below.
TEST(Dxva2Renderer, ColourBarsMatchFfmpeg) {
  constexpr int kWidth = 256;
  for (const BarsFormat& format : kBarsFormats)
    for (const bool bt709 : {false, true})
      for (const bool fullRange : {false, true}) {
        const std::string name =
            std::string(format.name) + (bt709 ? " 709" : " 601") + (fullRange ? " full" : " limited");
        // The matrix follows the track's height, so the height has to agree with the bars: 720
        // lines for BT.709, 576 for BT.601.
        const int height = bt709 ? 720 : 576;
        const std::optional<Bytes> bars = FfmpegBars(format.pixelFormat, kWidth, height, bt709, fullRange);
        ASSERT_TRUE(bars) << name;
        const std::optional<Bytes> expected = RendererBarsReference(*bars, format, kWidth, height, bt709, fullRange);
        ASSERT_TRUE(expected) << name;
        const ScopedHostAdapter adapter({});
        const FrameShape shape{format.fourCC, kWidth, height, 0, RovaMakePair(25, 1), 2, fullRange, bt709 ? 1 : 6};
        const auto target = MakeTarget(kWidth, height);
        const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
        ASSERT_TRUE(renderer);
        ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK) << name;
        EXPECT_LE(LargestColourDifference(BgraBytes(target->LastPresented()), *expected), 2) << name;
      }
}

TEST(Dxva2Renderer, FailingSetUpLogsTheFailingStep) {
  // Each entry changes one part of an otherwise usable offer and names the log line of the step
  // that must then fail. The lambdas capture nothing, which lets them be stored as plain function
  // pointers.
  const struct {
    const char* name;
    void (*change)(HostAdapterOffer&);
    const wchar_t* line;
  } cases[] = {
      {"no Direct3D", [](HostAdapterOffer& offer) { offer.refuseDirect3D = true; }, L"Direct3DCreate9Ex() failed"},
      {"no device", [](HostAdapterOffer& offer) { offer.refuseDevice = [](D3DDEVTYPE, DWORD) { return true; }; },
       L"CreateDeviceEx() failed"},
      {"no video service", [](HostAdapterOffer& offer) { offer.refuseVideoService = true; },
       L"DXVA2CreateVideoService() failed"},
      {"no processor device", [](HostAdapterOffer& offer) { offer.processorDevices.clear(); },
       L"video processor device couldn't be found"},
  };
  for (const auto& c : cases) {
    HostAdapterOffer offer;
    // The change has to be made before the offer is put in place and the renderer created.
    c.change(offer);
    const ScopedHostAdapter adapter(offer);
    const auto target = MakeTarget(64, 48);
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaRenderer> renderer;
    // Any failure code is accepted, as the log line is what identifies the step.
    EXPECT_TRUE(FAILED(CDxva2Renderer::Create(renderer.ReleaseAndGetAddressOf(), logger.Get(), target->Handle(),
                                              MakeFormat({VideoFourCC_NV12, 64, 48}).Get(), 0, 0, 0)))
        << c.name;
    EXPECT_FALSE(renderer) << c.name;
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, c.line)) << c.name;
  }
}

// Luma of one row of the NV12 surface the last blit showed.
BYTE UploadedLuma(const HostAdapterJournal& journal, int row) {
  // NV12 begins with its luma, one byte per pixel, so a row starts at row * Pitch, and the pitch
  // may be larger than the width; the sample is taken at column 8. A surface that cannot be locked
  // gives 0, which lies outside what the caller accepts. The journal must hold at least one blit.
  D3DLOCKED_RECT locked{};
  IDirect3DSurface9* surface = journal.blits.back().current.SrcSurface;
  if (FAILED(surface->LockRect(&locked, nullptr, 0))) return 0;
  const BYTE luma = static_cast<const BYTE*>(locked.pBits)[std::size_t(row) * locked.Pitch + 8];
  surface->UnlockRect();
  return luma;
}

TEST(Dxva2Renderer, RepeatedInterlacedPictureKeepsTheChosenField) {
  // Top-field rows white, bottom-field rows black.
  constexpr int kWidth = 64, kHeight = 48;
  // The chroma stays at the neutral 128, and the loop below overwrites the luma rows alone.
  Bytes pixels(std::size_t(kWidth) * kHeight * 3 / 2, 128);
  for (int row = 0; row < kHeight; ++row)
    std::fill_n(pixels.begin() + std::ptrdiff_t(row) * kWidth, kWidth, BYTE(row % 2 == 0 ? 235 : 16));
  // A repeated interlaced picture is reduced to one field, so both rows take its value: 235 with
  // pause field code 0, which keeps the top field, and 16 with code 1. A fresh picture keeps its
  // alternating rows, and so does a progressive one (field order 2), even when it is repeated.
  const struct {
    const char* name;
    INT fieldOrder;
    UINT repeated;
    INT pauseFieldCode;
    BYTE row0, row1;
  } cases[] = {{"fresh picture", 0, 0, 0, 235, 16},
               {"top field kept", 0, 1, 0, 235, 235},
               {"bottom field kept", 0, 1, 1, 16, 16},
               {"progressive as it is", 2, 1, 0, 235, 16}};
  for (const auto& c : cases) {
    const ScopedHostAdapter adapter({});
    const auto target = MakeTarget(kWidth, kHeight);
    const FrameShape shape{VideoFourCC_NV12, kWidth, kHeight, 0, RovaMakePair(25, 1), c.fieldOrder};
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->SetPauseFieldMode(c.pauseFieldCode), S_OK);
    // The second argument tells the renderer that the picture is a repeat. No earlier frame is
    // needed, since the picture itself comes with the call.
    ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &pixels).Get(), c.repeated, 0), S_OK) << c.name;
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    ASSERT_FALSE(journal.blits.empty());
    // Row 10 is even and belongs to the top field, row 11 to the bottom field.
    EXPECT_NEAR(UploadedLuma(journal, 10), c.row0, 2) << c.name;
    EXPECT_NEAR(UploadedLuma(journal, 11), c.row1, 2) << c.name;
  }
}

// Turned, the picture keeps the track's 4:3: the 16:9 setting is not used.
TEST(Dxva2Renderer, RotatedPictureIgnoresTheAspectMode) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, RovaMakePair(4, 3)};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  Bytes grey(std::size_t(64) * 48 * 3 / 2, 128);
  // A nonzero aspect mode has to be set, or the test could not tell an ignored setting from an
  // unused one.
  ASSERT_EQ(renderer->SetAspectMode(2), S_OK);
  ASSERT_EQ(renderer->SetRotation(90), S_OK);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &grey).Get(), 0, 0), S_OK);
  const QImage shown = target->LastPresented();
  // Turned, a 4:3 picture 48 rows high is 48 * 3 / 4 = 36 columns wide and covers columns 14 to
  // 49. At 16:9 it would be only 27 wide, and columns 15 and 48 would be black. The grey of 128
  // comes out as (128 - 16) * 255 / 219, about 130, which is 0x82.
  EXPECT_EQ(shown.pixel(13, 24) & 0xffffff, 0u);
  EXPECT_TRUE(Near(shown.pixel(15, 24), 0x828282));
  EXPECT_TRUE(Near(shown.pixel(48, 24), 0x828282));
  EXPECT_EQ(shown.pixel(50, 24) & 0xffffff, 0u);
}

TEST(Dxva2Renderer, TextureFrameShowsAsTheSystemMemoryFrame) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", 64, 48, false, false);
  ASSERT_TRUE(bars);
  // This device is made apart from the renderer, which is not told about it, so the texture's
  // content has to cross over from a foreign device.
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  const ScopedHostAdapter adapter({});
  const FrameShape shape{VideoFourCC_NV12, 64, 48};
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK);
  const QImage fromSystemMemory = target->LastPresented();
  // The picture is marked as a repeat here, but it is progressive, so no field is dropped and the
  // images can be equal.
  ASSERT_EQ(renderer->RenderFrame(MakeNv12TextureFrame(shape, *bars, device.Get()).Get(), 1, 0), S_OK);
  EXPECT_EQ(target->LastPresented(), fromSystemMemory);
}

// Without a test's offer in place nothing is kept of the calls, so a
// program's renderer does not grow the journal frame by frame.
TEST(Dxva2Renderer, CallsAreRecordedOnlyForTests) {
  // There is no ScopedHostAdapter here on purpose: the renderer must work without one, and only
  // the recording is missing.
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), {VideoFourCC_NV12, 64, 48});
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_OK);
  const HostAdapterJournal journal = TakeHostAdapterJournal();
  EXPECT_TRUE(journal.blits.empty());
  EXPECT_TRUE(journal.processorAttempts.empty());
}

}  // namespace
