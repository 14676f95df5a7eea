/*
 * Drives CDxgiRenderer with small made-up pictures and checks what the graphics adapter was asked
 * to do and what the window finally showed. Except in the last test, a ScopedHostAdapter is put in
 * place first, because the renderer reads the adapter's abilities while it is being created; then
 * come the window, the renderer and the frames. The calls that reach the adapter collect in a
 * journal shared by the whole program, and taking it empties it, so several tests take it once
 * after set-up to count only what the frames cause. Colour tests compare the last presented image
 * with a reference made by ffmpeg.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <string>
#include <thread>

#include "FfmpegReference.h"
#include "RendererTestFrames.h"
#include "RovaTool/renderers/CDxgiRenderer.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/RecordingLogger.h"
#include "support/References.h"
#include "support/Screenshot.h"

namespace {

using platform::ComPtr;
using platform::gfx::HostAdapterJournal;
using platform::gfx::HostAdapterOffer;
using platform::gfx::HostVideoBlitRecord;
using platform::gfx::ScopedHostAdapter;
using platform::gfx::TakeHostAdapterJournal;

// Goes into the flags argument of CDxgiRenderer::Create, where 0 leaves a BT.2020 picture in its
// own colour space.
constexpr INT kForceConvert = 0x4;

// A function that returns a value cannot use gtest's ASSERT macros, so a failed Create is only
// reported here, and the caller has to check the returned pointer with ASSERT_TRUE before using
// it. Create may reduce the size stored in the track, so a caller that wants to see the adjusted
// size keeps its own pointer to it.
ComPtr<IRovaRenderer> MakeRenderer(HWND window, IRovaVideoInfo* track, INT deinterlaceCode = 0, INT flags = 0,
                                   IRovaLogger* logger = nullptr, ID3D11Device* device = nullptr) {
  ComPtr<IRovaRenderer> renderer;
  EXPECT_EQ(CDxgiRenderer::Create(renderer.ReleaseAndGetAddressOf(), logger, device, window, track, deinterlaceCode, 0,
                                  flags),
            S_OK);
  return renderer;
}

// The format is a temporary that the test has no pointer to once this returns. Tests that look at
// the track afterwards use the overload above.
ComPtr<IRovaRenderer> MakeRenderer(HWND window, const FrameShape& track, INT deinterlaceCode = 0, INT flags = 0) {
  return MakeRenderer(window, MakeFormat(track).Get(), deinterlaceCode, flags);
}

// An NV12 picture of one grey level, which the blit journal shows as the
// picture's first byte.
ComPtr<IRovaVideoFrame> GreyFrame(const FrameShape& shape, BYTE level) {
  // NV12 takes 3/2 bytes per pixel: a 64x48 picture has 3072 bytes of luma followed by 1536 of
  // chroma, 4608 in all. Filling everything with 128 first leaves the chroma neutral once the luma
  // part is overwritten.
  Bytes pixels(std::size_t(shape.width) * shape.height * 3 / 2, 128);
  std::fill(pixels.begin(), pixels.begin() + std::ptrdiff_t(shape.width) * shape.height, level);
  return MakeFrame(shape, &pixels);
}

// One blit reduced to the first byte of its current, past and future pictures. GreyFrame gives
// each frame its own luma level, so these bytes tell which frames the processor was handed.
struct Shown {
  BYTE current;
  std::vector<BYTE> past;
  std::vector<BYTE> future;
};

// Keeps the order of the journal, so comparing two lists also checks the order of showing. A
// picture presented once per field gives two equal entries in a row.
std::vector<Shown> ShownPictures(const HostAdapterJournal& journal) {
  std::vector<Shown> shown;
  for (const HostVideoBlitRecord& blit : journal.videoBlits) shown.push_back({blit.current, blit.past, blit.future});
  return shown;
}

// EXPECT_EQ on two vectors compares their elements with this operator.
bool operator==(const Shown& a, const Shown& b) {
  return a.current == b.current && a.past == b.past && a.future == b.future;
}

// gtest picks this function up by its name and argument type when it prints a failed comparison.
// Without the cast the level would be written as a character instead of a number.
void PrintTo(const Shown& shown, std::ostream* out) {
  *out << int(shown.current) << " past " << shown.past.size() << " future " << shown.future.size();
}

// Two rules meet here: 20000x10000 is halved to 10000x5000 with its shape kept, and 1919x1079
// loses its odd column and row to become 1918x1078. The swap chain takes the adjusted track size,
// not the 64x48 of the window.
TEST(DxgiRenderer, TrackFormatIsLimitedAndMadeEvenAtConstruction) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const struct {
    INT width, height, expectedWidth, expectedHeight;
  } cases[] = {{20000, 10000, 10000, 5000}, {1919, 1079, 1918, 1078}, {640, 360, 640, 360}};
  for (const auto& c : cases) {
    const ComPtr<IRovaVideoInfo> track = MakeFormat({VideoFourCC_NV12, c.width, c.height});
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), track.Get());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(track->GetWidth(), c.expectedWidth);
    EXPECT_EQ(track->GetHeight(), c.expectedHeight);
    // Taking the journal in each round empties it, which is why exactly one swap chain is found
    // per case.
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    ASSERT_EQ(journal.swapChains.size(), 1u);
    EXPECT_EQ(journal.swapChains[0].Width, UINT(c.expectedWidth));
    EXPECT_EQ(journal.swapChains[0].Height, UINT(c.expectedHeight));
    EXPECT_EQ(journal.swapChains[0].Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(journal.swapChains[0].SwapEffect, DXGI_SWAP_EFFECT_FLIP_DISCARD);
  }
}

// Code 9 on a processor with one past and one future picture: each picture
// is shown one call late, between its neighbours, and twice (one present
// per field).
TEST(DxgiRenderer, ReferencesFollowTheProcessorAndTheAdapter) {
  // With the generic vendor, call 1 shows picture 1 alone and call 2 shows it again, now with
  // picture 2 as its future. Call 3 shows 2 between 1 and 3, call 4 shows 3 between 2 and 4, and
  // picture 4 is still waiting at the end. With the Intel id the same processor gets no future
  // pictures, so each call shows its own frame at once with the one before as its past.
  const struct {
    const char* name;
    UINT vendor;
    std::vector<Shown> expected;
  } cases[] = {
      {"generic",
       0x1AF4,
       {{1, {}, {}},
        {1, {}, {}},
        {1, {}, {2}},
        {1, {}, {2}},
        {2, {1}, {3}},
        {2, {1}, {3}},
        {3, {2}, {4}},
        {3, {2}, {4}}}},
      {"intel",
       kDxgiVendorIntel,
       {{1, {}, {}}, {1, {}, {}}, {2, {1}, {}}, {2, {1}, {}}, {3, {2}, {}}, {3, {2}, {}}, {4, {3}, {}}, {4, {3}, {}}}},
  };
  for (const auto& c : cases) {
    HostAdapterOffer offer;
    offer.dxgiVendorId = c.vendor;
    // The first two members are the numbers of past and future frames the processor wants, here
    // one of each.
    offer.rateConversionCaps = {{1, 1, D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_ADAPTIVE, 0, 0}};
    const ScopedHostAdapter adapter(offer);
    const auto target = MakeTarget(64, 48);
    // After the size come the aspect ratio, the frame rate and the field order. Field order 0
    // makes the picture interlaced, which together with code 9 gives two presents per shown
    // picture; 2 would make it progressive.
    const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 0};
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 9);
    ASSERT_TRUE(renderer);
    // Drops what set-up has recorded, so that the counts and indexes below start with the first
    // frame.
    TakeHostAdapterJournal();
    for (BYTE level = 1; level <= 4; ++level)
      ASSERT_EQ(renderer->RenderFrame(GreyFrame(shape, level).Get(), 0, 0), S_OK);
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    EXPECT_EQ(ShownPictures(journal), c.expected) << c.name;
    EXPECT_EQ(journal.presents, 8u) << c.name;
    ASSERT_EQ(journal.videoBlits.size(), 8u);
    // The two blits of one picture differ in their output index, 0 for the first field and 1 for
    // the second. Blit 2 is the first of the second call, so its frame number has moved on to 1.
    EXPECT_EQ(journal.videoBlits[0].outputIndex, 0u);
    EXPECT_EQ(journal.videoBlits[1].outputIndex, 1u);
    EXPECT_EQ(journal.videoBlits[2].outputFrame, 1u);
  }
}

// The device reads a system-memory frame where it lies: the renderer holds
// each frame for as long as it is to be shown or serves as a reference, and
// lets go of it once it has left the processor's pictures.
TEST(DxgiRenderer, HoldsEachFrameWhileItIsShownOrAReference) {
  HostAdapterOffer offer;
  offer.rateConversionCaps = {{1, 1, D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_ADAPTIVE, 0, 0}};
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 0};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 9);
  ASSERT_TRUE(renderer);
  // The vector owns one reference to each frame, so a count above 1 means that somebody else still
  // holds the frame.
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (BYTE level = 1; level <= 4; ++level) frames.push_back(GreyFrame(shape, level));
  // The condition k + 2 > i picks the frames that must still be held: after the call with i = 3 it
  // is false for frames 0 and 1 and true for 2 and 3. Adding to k, rather than subtracting from i,
  // matters because both are unsigned and i - 2 would wrap round in the first two rounds.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(renderer->RenderFrame(frames[i].Get(), 0, 0), S_OK);
    // One past and one future picture: the frame before and this one.
    for (std::size_t k = 0; k <= i; ++k)
      EXPECT_EQ(References(frames[k].Get()) > 1, k + 2 > i) << "frame " << k << " after call " << i;
  }
  TakeHostAdapterJournal();
}

// A processor wanting two later pictures has nothing to show on the second
// call: that call neither blits nor presents a stale buffer.
TEST(DxgiRenderer, CallWithoutAPictureToShowPresentsNothing) {
  HostAdapterOffer offer;
  // No past frame and two future ones: picture 1 gets its full set of references only when picture
  // 3 has arrived.
  offer.rateConversionCaps = {{0, 2, D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_ADAPTIVE, 0, 0}};
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 0};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 9);
  ASSERT_TRUE(renderer);
  UINT presents[3]{};
  std::vector<Shown> shown;
  // Taking the journal inside the loop splits the presents by call. Call 1 shows picture 1 without
  // references, call 2 returns S_OK yet shows nothing, and call 3 shows picture 1 again with 2 and
  // 3 as its future.
  for (BYTE level = 1; level <= 3; ++level) {
    ASSERT_EQ(renderer->RenderFrame(GreyFrame(shape, level).Get(), 0, 0), S_OK);
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    presents[level - 1] = journal.presents;
    for (const Shown& blit : ShownPictures(journal)) shown.push_back(blit);
  }
  EXPECT_EQ(presents[0], 2u);
  EXPECT_EQ(presents[1], 0u);
  EXPECT_EQ(presents[2], 2u);
  EXPECT_EQ(shown, (std::vector<Shown>{{1, {}, {}}, {1, {}, {}}, {1, {}, {2, 3}}, {1, {}, {2, 3}}}));
}

TEST(DxgiRenderer, PictureOfAnotherSizeIsShownWithoutReferences) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 0};
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 10);
  ASSERT_TRUE(renderer);
  // Gives the renderer earlier 64x48 pictures, so that the smaller frame below has something it
  // must not be paired with.
  for (BYTE level = 1; level <= 3; ++level) ASSERT_EQ(renderer->RenderFrame(GreyFrame(shape, level).Get(), 0, 0), S_OK);
  TakeHostAdapterJournal();
  const FrameShape smaller{VideoFourCC_NV12, 32, 24, 0, RovaMakePair(25, 1), 0};
  // The 32x24 picture appears in the very call that brings it, with neither past nor future. It is
  // still interlaced, hence the two equal entries.
  ASSERT_EQ(renderer->RenderFrame(GreyFrame(smaller, 9).Get(), 0, 0), S_OK);
  EXPECT_EQ(ShownPictures(TakeHostAdapterJournal()), (std::vector<Shown>{{9, {}, {}}, {9, {}, {}}}));

  // Other codes use no references at all, and progressive content is
  // presented once.
  const ComPtr<IRovaRenderer> bob = MakeRenderer(target->Handle(), shape, 5);
  // Leaving out the field order gives a progressive picture, although this renderer was made for
  // the interlaced shape. Three frames then give three blits instead of six.
  const FrameShape progressive{VideoFourCC_NV12, 64, 48};
  for (BYTE level = 1; level <= 3; ++level)
    ASSERT_EQ(bob->RenderFrame(GreyFrame(progressive, level).Get(), 0, 0), S_OK);
  const HostAdapterJournal journal = TakeHostAdapterJournal();
  EXPECT_EQ(ShownPictures(journal), (std::vector<Shown>{{1, {}, {}}, {2, {}, {}}, {3, {}, {}}}));
  EXPECT_EQ(journal.presents, 3u);
}

// The frame goes in as 8-bit NV12 with HLG brightness but reaches the processor as 10-bit P010
// labelled PQ, so the conversion happens before the blit. The swap chain is 10 bits deep as well
// and is given the PQ colour space and one set of metadata.
TEST(DxgiRenderer, HdrDisplayTurnsHlgIntoPqWithMetadata) {
  HostAdapterOffer offer;
  offer.hdrOutputs = true;
  const ScopedHostAdapter adapter(offer);
  const auto target = MakeTarget(64, 48);
  // The last three numbers are colour codes: 9 stands for BT.2020 and transfer 18 for HLG.
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 2, false, 9, 9, 18};
  const auto logger = RecordingLogger::Create();
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), MakeFormat(shape).Get(), 0, 0, logger.Get());
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"HDR is supported"));
  ASSERT_EQ(renderer->RenderFrame(GreyFrame(shape, 60).Get(), 0, 0), S_OK);
  const HostAdapterJournal journal = TakeHostAdapterJournal();
  ASSERT_EQ(journal.swapChains.size(), 1u);
  EXPECT_EQ(journal.swapChains[0].Format, DXGI_FORMAT_R10G10B10A2_UNORM);
  ASSERT_EQ(journal.videoBlits.size(), 1u);
  const HostVideoBlitRecord& blit = journal.videoBlits[0];
  EXPECT_EQ(blit.inputFormat, DXGI_FORMAT_P010);
  EXPECT_TRUE(blit.streamColorSpaceSet);
  EXPECT_EQ(blit.streamColorSpace, DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020);
  EXPECT_EQ(blit.outputColorSpace, DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020);
  EXPECT_EQ(journal.swapChainColorSpaces, std::vector{DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020});
  ASSERT_EQ(journal.hdrMetadata.size(), 1u);
  const DXGI_HDR_METADATA_HDR10& metadata = journal.hdrMetadata[0];
  // DXGI stores chromaticities in steps of 1/50000: 35400 is 0.708, the x of BT.2020 red, 39850 is
  // 0.797, the y of its green, and 15635 is 0.3127, the x of D65 white.
  EXPECT_EQ(metadata.RedPrimary[0], 35400);
  EXPECT_EQ(metadata.GreenPrimary[1], 39850);
  EXPECT_EQ(metadata.WhitePoint[0], 15635);
  EXPECT_EQ(metadata.MaxMasteringLuminance, 2000000u);
  EXPECT_EQ(metadata.MinMasteringLuminance, 10u);
  EXPECT_EQ(metadata.MaxContentLightLevel, 2000);
  EXPECT_EQ(metadata.MaxFrameAverageLightLevel, 500);
}

TEST(DxgiRenderer, SdrDisplayConvertsBt2020OnlyWhenAsked) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_P010, 64, 48, 0, RovaMakePair(25, 1), 2, false, 9, 9, 16};
  // Transfer 16 makes the picture PQ. With flags 0 the processor receives it as P010 under that
  // label; with the flag it has already become 8-bit NV12 in BT.709. In both rounds the swap chain
  // gets neither a colour space nor HDR metadata.
  for (const INT flags : {0, kForceConvert}) {
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 0, flags);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape).Get(), 0, 0), S_OK);
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    ASSERT_EQ(journal.videoBlits.size(), 1u);
    EXPECT_EQ(journal.videoBlits[0].inputFormat, flags ? DXGI_FORMAT_NV12 : DXGI_FORMAT_P010) << flags;
    EXPECT_EQ(journal.videoBlits[0].streamColorSpace,
              flags ? DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709 : DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020)
        << flags;
    EXPECT_TRUE(journal.swapChainColorSpaces.empty());
    EXPECT_TRUE(journal.hdrMetadata.empty());
  }
}

TEST(DxgiRenderer, WindowOnNoDisplayFailsTheSetUp) {
  const ScopedHostAdapter adapter({});
  platform::gfx::PresentTarget target;
  // The window has to lie outside the displays before the renderer looks up its position, so it is
  // moved before it is shown, and processEvents lets these changes take effect.
  target.move(-30000, -30000);
  target.resize(64, 48);
  target.show();
  QCoreApplication::processEvents();
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaRenderer> renderer;
  // Create is called directly because MakeRenderer expects S_OK.
  EXPECT_EQ(CDxgiRenderer::Create(renderer.ReleaseAndGetAddressOf(), logger.Get(), nullptr, target.Handle(),
                                  MakeFormat({VideoFourCC_NV12, 64, 48}).Get(), 0, 0, 0),
            E_FAIL);
  EXPECT_FALSE(renderer);
  // The two log checks pin down where set-up stops: the search by window position has begun but
  // has not ended in the answer that HDR is unsupported. A window on no display is therefore an
  // error, not an ordinary SDR display.
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"check HDR support from windows pos."));
  EXPECT_FALSE(logger->Contains(RecordingLogger::Level::Info, L"HDR is not supported"));
}

TEST(DxgiRenderer, ColourBarsMatchFfmpeg) {
  constexpr int kWidth = 256;
  // Each listed pixel format runs with both matrices and both ranges. No colour may differ from
  // the reference by more than 2 levels, which leaves room for rounding.
  for (const BarsFormat& format : kBarsFormats)
    for (const bool bt709 : {false, true})
      for (const bool fullRange : {false, true}) {
        const std::string name =
            std::string(format.name) + (bt709 ? " 709" : " 601") + (fullRange ? " full" : " limited");
        const int height = bt709 ? 720 : 576;
        const std::optional<Bytes> bars = FfmpegBars(format.pixelFormat, kWidth, height, bt709, fullRange);
        ASSERT_TRUE(bars) << name;
        const std::optional<Bytes> expected = RendererBarsReference(*bars, format, kWidth, height, bt709, fullRange);
        ASSERT_TRUE(expected) << name;
        // Adapter, window and renderer are new for each combination, because the swap chain gets
        // its size from the track when the renderer is created.
        const ScopedHostAdapter adapter({});
        const INT primaries = bt709 ? 1 : 6;
        const FrameShape shape{format.fourCC, kWidth,    height,   0, RovaMakePair(25, 1), 2,
                               fullRange,     primaries, primaries};
        const auto target = MakeTarget(kWidth, height);
        const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
        ASSERT_TRUE(renderer);
        ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK) << name;
        EXPECT_LE(LargestColourDifference(BgraBytes(target->LastPresented()), *expected), 2) << name;
      }
}

// A BT.2020 stream on an ordinary display keeps its colour space, and the
// processor reads it with the BT.2020 matrix; its PQ or HLG brightness is
// not mapped.
TEST(DxgiRenderer, Bt2020ColourBarsMatchFfmpegsBt2020Conversion) {
  constexpr int kWidth = 256, kHeight = 720;
  constexpr INT kBt2020 = 9;
  struct Case {
    INT transfer;
    bool fullRange;
  };
  // BT.2020 10-bit, PQ and HLG transfers.
  constexpr Case kCases[] = {{14, false}, {14, true}, {16, false}, {18, false}, {18, true}};
  for (const BarsFormat& format : {kBarsFormats[0], kBarsFormats[1]})
    for (const Case& c : kCases) {
      const std::string name =
          std::string(format.name) + " transfer " + std::to_string(c.transfer) + (c.fullRange ? " full" : " limited");
      const std::optional<Bytes> bars =
          FfmpegBarsWithMatrix(format.pixelFormat, kWidth, kHeight, "bt2020", c.fullRange);
      ASSERT_TRUE(bars) << name;
      // The reference is made from the matrix and the range alone, without the transfer. PQ, HLG
      // and 10-bit bars of the same range therefore have to come out alike, and a renderer that
      // mapped brightness would fail.
      const std::optional<Bytes> expected = FfmpegBgraWithMatrix(*bars, format.pixelFormat, kWidth, kHeight, "bt2020",
                                                                 c.fullRange, Rounding::FfmpegDefault);
      ASSERT_TRUE(expected) << name;
      const ScopedHostAdapter adapter({});
      const FrameShape shape{format.fourCC, kWidth,  kHeight, 0,         RovaMakePair(25, 1), 2,
                             c.fullRange,   kBt2020, kBt2020, c.transfer};
      const auto target = MakeTarget(kWidth, kHeight);
      const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
      ASSERT_TRUE(renderer);
      ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK) << name;
      EXPECT_LE(LargestColourDifference(BgraBytes(target->LastPresented()), *expected), 2) << name;
    }
}

// A 4:3 picture in a 16:9 window is squeezed into the middle of the back
// buffer, which the window then stretches back to shape. The processor
// converts straight to the size shown, each chroma plane interpolated and
// scaled by one cubic as ffmpeg's is, the luma scaled bilinearly: the two
// part only at the bars' sharp edges.
TEST(DxgiRenderer, ScaledPresentMatchesFfmpegScale) {
  constexpr int kWidth = 320, kHeight = 240;
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, true, false);
  ASSERT_TRUE(bars);
  const std::optional<Bytes> expected =
      FfmpegBgra(*bars, "nv12", kWidth, kHeight, true, false, Rounding::ColourConverter, "240:240");
  ASSERT_TRUE(expected);
  const ScopedHostAdapter adapter({});
  const FrameShape shape{VideoFourCC_NV12, kWidth, kHeight, RovaMakePair(4, 3), RovaMakePair(25, 1), 2, false, 1, 1};
  const auto target = MakeTarget(640, 360);
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK);
  // The back buffer has the track's 320x240 while the window has 640x360. A 4:3 picture fills 480
  // of the window's 640 columns, three quarters, so it gets 240 of the buffer's 320 and leaves a
  // band of 40 on each side. The picture starts at column 40, and column 39 must be black.
  const QImage shown = target->LastPresented().copy(40, 0, 240, 240);
  // In BGRA the bytes with i % 4 == 3 are alpha and stay out of the figure. An average such as
  // PSNR tolerates the few edge pixels that a largest difference would reject.
  EXPECT_GE(Psnr(BgraBytes(shown), *expected, [](std::size_t i) { return i % 4 != 3; }), 38.0);
  EXPECT_EQ(target->LastPresented().pixel(39, 100) & 0xffffff, 0u);
}

// The corner colours survive the trip through NV12 only roughly.
bool SameMarker(QRgb shown, QRgb marker) {
  // The markers have channels of 0 or 255, so two different ones lie 255 apart in at least one
  // channel, and a tolerance of 48 cannot accept one colour as both.
  constexpr int kTolerance = 48;
  return std::abs(qRed(shown) - qRed(marker)) <= kTolerance && std::abs(qGreen(shown) - qGreen(marker)) <= kTolerance &&
         std::abs(qBlue(shown) - qBlue(marker)) <= kTolerance;
}

TEST(DxgiRenderer, TurnedPictureKeepsItsCorners) {
  const ScopedHostAdapter adapter({});
  const FrameShape shape{VideoFourCC_BGRA, 64, 48, 0, RovaMakePair(25, 1), 2, true};
  const Bytes marked = CornerMarkedBgra(64, 48, 8);
  // Each turn brings another marker to the top left, so a picture left upright fails, and so does
  // one turned the wrong way, where blue and green would change places.
  const struct {
    INT degrees;
    QRgb topLeft;
  } cases[] = {{0, 0xff0000}, {90, 0x0000ff}, {180, 0xffffff}, {270, 0x00ff00}};
  for (const auto& c : cases) {
    // A window of the picture's shape, so the turned picture fills the
    // middle of the buffer: its corners lie on the destination's corners.
    const auto target = MakeTarget(64, 48);
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->SetRotation(c.degrees), S_OK);
    ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &marked).Get(), 0, 0), S_OK);
    const HostAdapterJournal journal = TakeHostAdapterJournal();
    ASSERT_EQ(journal.videoBlits.size(), 1u);
    EXPECT_EQ(journal.videoBlits[0].inputFormat, DXGI_FORMAT_NV12) << c.degrees;
    // The picture sits centred in the buffer: its top-left corner is the
    // first column of picture on the rows.
    const QImage shown = target->LastPresented();
    // Searches the middle row for the first column that is not black. Upright, the picture starts
    // at column 0; a quarter turn makes it 36 wide at the full height of 48, so it starts near
    // column 14. The check after the loop stops the case on a wholly black row, where the sample
    // would lie outside the image.
    int left = 0;
    while (left < shown.width() && (shown.pixel(left, 24) & 0xffffff) == 0) ++left;
    ASSERT_LT(left, shown.width()) << c.degrees;
    EXPECT_TRUE(SameMarker(shown.pixel(left + 2, 2), c.topLeft))
        << c.degrees << " " << std::hex << shown.pixel(left + 2, 2);
  }
}

// One renderer serves all the steps, so their order matters: a good frame after a refused one
// shows that the refusal left the renderer usable, and the window loses its size last.
TEST(DxgiRenderer, NullFrameZeroSizedWindowAndRefusedFrames) {
  const ScopedHostAdapter adapter({});
  const auto target = MakeTarget(64, 48);
  const FrameShape shape{VideoFourCC_NV12, 64, 48};
  const auto logger = RecordingLogger::Create();
  const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), MakeFormat(shape).Get(), 0, 0, logger.Get());
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_OK);
  const QImage black = target->LastPresented();
  ASSERT_FALSE(black.isNull());
  EXPECT_EQ(black.pixel(32, 24) & 0xffffff, 0u);

  EXPECT_EQ(renderer->RenderFrame(MakeFrameOfUnknownKind(MakeFrame(shape).Get()).Get(), 0, 0), E_NOTIMPL);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"Unsupported video frame type : 7"));
  // Level 200 in limited range comes out near (200 - 16) * 255 / 219 = 214, well over the 150
  // asked for, while a black frame left on show would give 0.
  EXPECT_EQ(renderer->RenderFrame(GreyFrame(shape, 200).Get(), 0, 0), S_OK);
  EXPECT_GT(qGreen(target->LastPresented().pixel(32, 24)), 150);

  // A format claiming more rows than the frame's buffer holds is refused,
  // not read past.
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(shape);
  ComPtr<IRovaVideoInfo> format;
  // This is the frame's own format object, so the new size changes what the renderer is told while
  // the pixel buffer keeps its 48 rows.
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  format->SetSize(RovaMakePair(64, 480));
  EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), E_FAIL);

  // A window without area is not a failure: S_FALSE says that nothing was shown.
  target->resize(0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(renderer->RenderFrame(nullptr, 0, 0), S_FALSE);
}

TEST(DxgiRenderer, TextureFrameOnTheSharedDeviceShowsAsTheSystemMemoryFrame) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", 64, 48, true, false);
  ASSERT_TRUE(bars);
  const ScopedHostAdapter adapter({});
  // The renderer and the texture frame are given the same device, so the texture can be used where
  // it was created.
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 2, false, 1, 1};
  const auto logger = RecordingLogger::Create();
  const auto target = MakeTarget(64, 48);
  const ComPtr<IRovaRenderer> renderer =
      MakeRenderer(target->Handle(), MakeFormat(shape).Get(), 0, 0, logger.Get(), device.Get());
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"use external D3D11 device"));
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK);
  // Taken before the second frame is rendered, because LastPresented then returns the newer
  // picture. The two results must match byte for byte, as only the way of upload differs.
  const Bytes fromMemory = BgraBytes(target->LastPresented());
  ASSERT_EQ(renderer->RenderFrame(MakeNv12TextureFrame(shape, *bars, device.Get()).Get(), 0, 0), S_OK);
  EXPECT_EQ(BgraBytes(target->LastPresented()), fromMemory);
}

// The NVIDIA path uploads through a staging texture and shows the same.
TEST(DxgiRenderer, StagingUploadShowsTheSamePicture) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", 64, 48, true, false);
  ASSERT_TRUE(bars);
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 2, false, 1, 1};
  Bytes shown[2];
  for (const UINT vendor : {0x1AF4u, kDxgiVendorNvidia}) {
    HostAdapterOffer offer;
    offer.dxgiVendorId = vendor;
    const ScopedHostAdapter adapter(offer);
    const auto target = MakeTarget(64, 48);
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 0), S_OK);
    // The comparison serves as the index: slot 0 holds the picture of the ordinary vendor, slot 1
    // that of NVIDIA.
    shown[vendor == kDxgiVendorNvidia] = BgraBytes(target->LastPresented());
  }
  // Two empty results would also be equal, so one of them is checked for content first.
  EXPECT_FALSE(shown[0].empty());
  EXPECT_EQ(shown[0], shown[1]);
}

// A worker renders while the UI thread resizes the window and then
// destroys it: presents to the gone window are dropped, nothing crashes.
TEST(DxgiRenderer, PresentsRacingADestroyedTarget) {
  const FrameShape shape{VideoFourCC_NV12, 64, 48, 0, RovaMakePair(25, 1), 0};
  const ComPtr<IRovaVideoFrame> frame = GreyFrame(shape, 100);
  // A single round can miss the moment at which a present meets the vanishing window, so the race
  // is run many times.
  for (int round = 0; round < 200; ++round) {
    auto target = MakeTarget(64, 48);
    const ComPtr<IRovaRenderer> renderer = MakeRenderer(target->Handle(), shape, 9);
    ASSERT_TRUE(renderer);
    std::atomic<bool> stop{false};
    // The worker uses stop, renderer and frame by reference, so it must be joined before they go.
    // No ASSERT may stand between here and join: it would leave the test early, and destroying a
    // std::thread that is still joinable ends the program.
    std::thread worker([&] {
      // A present may fail while the window goes; the frame is dropped either way.
      while (!stop.load()) (void)renderer->RenderFrame(frame.Get(), 0, 0);
    });
    // The widths run from 32 to 47. Qt wants its windows handled on the UI thread, so the worker
    // does nothing but render.
    target->resize(32 + round % 16, 24);
    QCoreApplication::processEvents();
    // The window has to go while the worker is still rendering, so stop is set only after this.
    target.reset();
    QCoreApplication::processEvents();
    stop = true;
    worker.join();
    // With the worker joined and the window gone the outcome no longer depends on timing: the
    // frame is skipped with S_FALSE, not an error.
    EXPECT_EQ(renderer->RenderFrame(frame.Get(), 0, 0), S_FALSE);
  }
}

}  // namespace
