// A picture blitted into the whole back buffer of a window shown no larger
// reaches the window converted straight to the size shown, while the
// buffer's own pixels, once read, are those of the exact conversion. A
// picture that never changes is converted only when the window paints it.

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "ExactYuvColour.h"
#include "FfmpegReference.h"
#include "RendererTestFrames.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/ConversionBands.h"
#include "platform/gfx/D3D11.h"
#include "platform/gfx/D3D11Video.h"
#include "platform/gfx/DxgiFactory.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/HostTexture2D.h"
#include "platform/gfx/HostTextureBorrowing.h"
#include "platform/gfx/Nv12ScaledToArgb.h"
#include "platform/gfx/PresentTarget.h"

namespace {

using platform::ComPtr;

// The size of the picture, the video processor's content and the back buffers alike. The smaller
// windows below are 160x120, exactly half of it each way.
constexpr UINT kWidth = 320;
constexpr UINT kHeight = 240;

// One video processor over a host device and the NV12 picture it shows.
class Processor {
 public:
  // The steps build on each other: device, video interfaces, enumerator, processor, picture
  // texture and its input view. A constructor can't use gtest's fatal assertions, so a failed step
  // is recorded and the later ones still run.
  explicit Processor(const Bytes& nv12) {
    // The factory puts the host's video interfaces in place.
    EXPECT_EQ(CreateDXGIFactory(IID_IDXGIFactory2, factory_.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                device_.ReleaseAndGetAddressOf(), nullptr, context_.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(device_->QueryInterface(IID_ID3D11VideoDevice, video_.ReleaseAndGetVoidAddress()), S_OK);
    EXPECT_EQ(context_->QueryInterface(IID_ID3D11VideoContext, videoContext_.ReleaseAndGetVoidAddress()), S_OK);
    D3D11_VIDEO_PROCESSOR_CONTENT_DESC content{};
    // Input and output sizes are equal, so the processor is set up for a conversion without
    // scaling.
    content.InputWidth = content.OutputWidth = kWidth;
    content.InputHeight = content.OutputHeight = kHeight;
    EXPECT_EQ(video_->CreateVideoProcessorEnumerator(&content, enumerator_.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(video_->CreateVideoProcessor(enumerator_.Get(), 0, processor_.ReleaseAndGetAddressOf()), S_OK);
    const D3D11_TEXTURE2D_DESC desc{
        kWidth, kHeight, 1, 1, DXGI_FORMAT_NV12, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    // One pointer and one pitch serve both planes: 320 * 240 luma bytes, then 320 * 120 bytes of
    // interleaved chroma directly behind them.
    const D3D11_SUBRESOURCE_DATA data{nv12.data(), kWidth, 0};
    EXPECT_EQ(device_->CreateTexture2D(&desc, &data, picture_.ReleaseAndGetAddressOf()), S_OK);
    // A FourCC of 0 makes the view take the texture's own format.
    const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC view{0, D3D11_VPIV_DIMENSION_TEXTURE2D, 0, 0};
    EXPECT_EQ(video_->CreateVideoProcessorInputView(picture_.Get(), enumerator_.Get(), &view,
                                                    input_.ReleaseAndGetAddressOf()),
              S_OK);
  }

  // The buffers keep the picture's size whatever the window's size is, so a smaller window leaves
  // the scaling to the present. Callers check the result, as a failure here does not end the test.
  ComPtr<IDXGISwapChain1> SwapChainFor(HWND window) {
    DXGI_SWAP_CHAIN_DESC1 desc{};
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Flip-model swap chains need at least two buffers.
    desc.BufferCount = 2;
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    ComPtr<IDXGISwapChain1> swapChain;
    EXPECT_EQ(factory_->CreateSwapChainForHwnd(device_.Get(), window, &desc, nullptr, nullptr,
                                               swapChain.ReleaseAndGetAddressOf()),
              S_OK);
    return swapChain;
  }

  // The picture over the whole back buffer of swapChain.
  void Blit(IDXGISwapChain1* swapChain) {
    // Fetched anew for each blit; buffer 0 is the one a flip-discard chain lets the application
    // write.
    ComPtr<ID3D11Texture2D> buffer;
    ASSERT_EQ(swapChain->GetBuffer(0, IID_ID3D11Texture2D, buffer.ReleaseAndGetVoidAddress()), S_OK);
    const D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC viewDesc{D3D11_VPOV_DIMENSION_TEXTURE2D, 0};
    ComPtr<ID3D11VideoProcessorOutputView> output;
    ASSERT_EQ(video_->CreateVideoProcessorOutputView(buffer.Get(), enumerator_.Get(), &viewDesc,
                                                     output.ReleaseAndGetAddressOf()),
              S_OK);
    // Zeroed fields mean no past or future frames. No source or destination rectangle is set on
    // the context, so the whole picture covers the whole buffer.
    D3D11_VIDEO_PROCESSOR_STREAM stream{};
    stream.Enable = TRUE;
    stream.pInputSurface = input_.Get();
    // A fatal failure returns from Blit only, and the calling test carries on.
    ASSERT_EQ(videoContext_->VideoProcessorBlt(processor_.Get(), output.Get(), 0, 1, &stream), S_OK);
  }

  // Where the next blits put the picture in the back buffer, and the colour
  // around it.
  void Place(const RECT& destination, const D3D11_VIDEO_COLOR& background) {
    videoContext_->VideoProcessorSetStreamDestRect(processor_.Get(), 0, TRUE, &destination);
    videoContext_->VideoProcessorSetOutputBackgroundColor(processor_.Get(), FALSE, &background);
  }

  // Draws over the picture's texture.
  void PaintPicture(const Bytes& nv12) {
    // A null box replaces the whole texture. The input view refers to that same texture, so later
    // blits take the new pixels without a new view.
    context_->UpdateSubresource(picture_.Get(), 0, nullptr, nv12.data(), kWidth, 0);
  }

  // The next blits show nv12 where it lies, as a texture that holds owner
  // and never changes.
  void ShowBorrowed(const Bytes& nv12, IUnknown* owner) {
    const auto borrowing = platform::QueryAs<IHostTextureBorrowing>(device_.Get());
    ASSERT_TRUE(borrowing);
    const D3D11_TEXTURE2D_DESC desc{
        kWidth, kHeight, 1, 1, DXGI_FORMAT_NV12, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    ASSERT_EQ(borrowing->BorrowTexture(desc, {nv12.data(), kWidth, 0}, owner, picture_.ReleaseAndGetAddressOf()), S_OK);
    const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC view{0, D3D11_VPIV_DIMENSION_TEXTURE2D, 0, 0};
    ASSERT_EQ(video_->CreateVideoProcessorInputView(picture_.Get(), enumerator_.Get(), &view,
                                                    input_.ReleaseAndGetAddressOf()),
              S_OK);
  }

  // Something for a borrowed texture to hold.
  ComPtr<IUnknown> MakeOwner() {
    const D3D11_TEXTURE2D_DESC desc{2, 2, 1, 1, DXGI_FORMAT_NV12, {1, 0}, D3D11_USAGE_DEFAULT, 0, 0, 0};
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(device_->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf()), S_OK);
    return platform::QueryAs<IUnknown>(texture.Get());
  }

 private:
  ComPtr<IDXGIFactory2> factory_;
  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
  ComPtr<ID3D11VideoDevice> video_;
  ComPtr<ID3D11VideoContext> videoContext_;
  ComPtr<ID3D11VideoProcessorEnumerator> enumerator_;
  ComPtr<ID3D11VideoProcessor> processor_;
  ComPtr<ID3D11Texture2D> picture_;
  ComPtr<ID3D11VideoProcessorInputView> input_;
};

// The BGRA bytes of the back buffer, as the buffer's memory holds them.
Bytes BackBufferBytes(IDXGISwapChain1* swapChain) {
  ComPtr<IHostTextureMemory> memory;
  if (FAILED(swapChain->GetBuffer(0, IID_IHostTextureMemory, memory.ReleaseAndGetVoidAddress()))) return {};
  const BYTE* data = memory->Data();
  Bytes bytes;
  for (UINT y = 0; y < kHeight; ++y) {
    const BYTE* row = data + std::size_t{y} * memory->Layout().rowPitch;
    bytes.insert(bytes.end(), row, row + std::size_t{kWidth} * 4);
  }
  return bytes;
}

HRESULT Present(IDXGISwapChain1* swapChain) {
  // Zeroed parameters name no dirty rectangles, so the whole buffer counts as changed.
  const DXGI_PRESENT_PARAMETERS parameters{};
  return swapChain->Present1(0, 0, &parameters);
}

TEST(ScreenPicture, AWindowShownSmallerGetsThePictureAtItsSize) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const std::optional<Bytes> expected =
      FfmpegBgra(*bars, "nv12", kWidth, kHeight, false, false, Rounding::ColourConverter, "160:120");
  ASSERT_TRUE(expected);
  const platform::gfx::ScopedHostAdapter adapter({});
  Processor processor(*bars);
  const auto window = MakeTarget(160, 120);
  const ComPtr<IDXGISwapChain1> swapChain = processor.SwapChainFor(window->Handle());
  ASSERT_TRUE(swapChain);
  processor.Blit(swapChain.Get());
  ASSERT_EQ(Present(swapChain.Get()), S_OK);
  const QImage shown = window->LastPresented();
  EXPECT_EQ(shown.size(), QSize(160, 120));
  EXPECT_GE(Psnr(BgraBytes(shown), *expected, [](std::size_t i) { return i % 4 != 3; }), 38.0);
}

// The images the window lets go of are drawn into again: each one shown
// has the background around the picture where the picture is now, after
// the picture moves and after the colour changes.
TEST(ScreenPicture, EachImageShownHasTheBackgroundAroundThePictureWhereItIsNow) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const platform::gfx::ScopedHostAdapter adapter({});
  Processor processor(*bars);
  const auto window = MakeTarget(kWidth / 2, kHeight / 2);
  const ComPtr<IDXGISwapChain1> swapChain = processor.SwapChainFor(window->Handle());
  ASSERT_TRUE(swapChain);
  constexpr LONG kHalf = kWidth / 2;
  const RECT left{0, 0, kHalf, kHeight};
  const RECT right{kHalf, 0, kWidth, kHeight};
  const D3D11_VIDEO_COLOR red{{1, 0, 0, 1}};
  const D3D11_VIDEO_COLOR blue{{0, 0, 1, 1}};
  struct Step {
    const RECT& destination;
    const D3D11_VIDEO_COLOR& background;
    QRgb colour;
  };
  const Step steps[] = {{left, red, qRgb(255, 0, 0)},  {left, red, qRgb(255, 0, 0)},   {right, red, qRgb(255, 0, 0)},
                        {right, red, qRgb(255, 0, 0)}, {right, blue, qRgb(0, 0, 255)}, {right, blue, qRgb(0, 0, 255)},
                        {left, blue, qRgb(0, 0, 255)}, {left, blue, qRgb(0, 0, 255)},  {left, red, qRgb(255, 0, 0)},
                        {right, red, qRgb(255, 0, 0)}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    processor.Place(steps[i].destination, steps[i].background);
    processor.Blit(swapChain.Get());
    ASSERT_EQ(Present(swapChain.Get()), S_OK);
    const QImage shown = window->LastPresented();
    ASSERT_EQ(shown.size(), QSize(kHalf, kHeight / 2));
    // The shown half the picture leaves free, a column in from the edges.
    const int free = &steps[i].destination == &left ? kHalf / 2 + 1 : 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = free; x < free + kHalf / 2 - 1; ++x)
        ASSERT_EQ(shown.pixel(x, y) & RGB_MASK, steps[i].colour & RGB_MASK) << x << ", " << y;
  }
}

TEST(ScreenPicture, TheBufferReadBackHoldsTheExactConversion) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const platform::gfx::ScopedHostAdapter adapter({});
  Processor processor(*bars);
  // A window of the buffer's own size needs no scaling, so this chain supplies the bytes to
  // compare with.
  const auto fullSize = MakeTarget(kWidth, kHeight);
  const ComPtr<IDXGISwapChain1> exactChain = processor.SwapChainFor(fullSize->Handle());
  ASSERT_TRUE(exactChain);
  processor.Blit(exactChain.Get());
  const Bytes exact = BackBufferBytes(exactChain.Get());
  ASSERT_FALSE(exact.empty());

  // The picture's texture drawn over before the buffer is read, or not.
  for (const bool drawnOver : {true, false}) {
    SCOPED_TRACE(drawnOver ? "drawn over" : "left as it was");
    const auto smaller = MakeTarget(160, 120);
    const ComPtr<IDXGISwapChain1> shownChain = processor.SwapChainFor(smaller->Handle());
    ASSERT_TRUE(shownChain);
    // Puts the bars back, since the first round leaves the texture grey.
    processor.PaintPicture(*bars);
    processor.Blit(shownChain.Get());
    // Overwrites the source between the blit and the read. The buffer must still give the picture
    // as it was when blitted, so a conversion put off until the read may not pick up the grey.
    if (drawnOver) processor.PaintPicture(Bytes(bars->size(), 128));
    EXPECT_EQ(BackBufferBytes(shownChain.Get()), exact);
    // Once read, the buffer itself is what a present shows.
    ASSERT_EQ(Present(shownChain.Get()), S_OK);
    // The image is now the full 320x240 buffer, not the 160x120 one that a present without a read
    // gives.
    EXPECT_EQ(smaller->LastPresented().size(), QSize(kWidth, kHeight));
  }
}

// A picture of fine detail whose conversion clips nowhere: luma and chroma
// drawn at random from the middle of their ranges.
Bytes FineDetailNv12(UINT width, UINT height) {
  Bytes nv12(std::size_t{width} * height * 3 / 2);
  // The fixed seed gives the same picture on each run, so a failure can be repeated.
  unsigned state = 12345;
  const std::size_t lumaBytes = std::size_t{width} * height;
  for (std::size_t i = 0; i < nv12.size(); ++i) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, as the lowest bits of such a generator repeat after short periods.
    const unsigned draw = (state >> 16) & 0xFF;
    // A draw of 0 to 255 becomes luma 64 to 175, as 255 * 112 / 256 is 111, and chroma 116 to 139,
    // as 255 * 24 / 256 is 23.
    nv12[i] = static_cast<std::uint8_t>(i < lumaBytes ? 64 + draw * 112 / 256 : 116 + draw * 24 / 256);
  }
  return nv12;
}

// A picture whose colours reach far from grey: luma and chroma drawn at
// random over their whole ranges.
Bytes WideColourNv12(UINT width, UINT height) {
  Bytes nv12(std::size_t{width} * height * 3 / 2);
  unsigned state = 2468;
  for (auto& sample : nv12) {
    state = state * 1103515245u + 12345u;
    sample = static_cast<std::uint8_t>(state >> 16);
  }
  return nv12;
}

// The NV12 picture converted to BGRA at half its size by convert.
template <typename Convert>
Bytes Halved(const Bytes& nv12, Convert convert, const platform::gfx::YuvMeaning& meaning) {
  const platform::gfx::PictureView picture{
      D3DFMT_NV12, {nv12.data(), nv12.data() + std::size_t{kWidth} * kHeight}, {kWidth, kWidth}, kWidth, kHeight};
  Bytes bgra(std::size_t{kWidth / 2} * (kHeight / 2) * 4);
  const platform::gfx::HostSurfaceLayout layout{D3DFMT_A8R8G8B8, kWidth / 2, kHeight / 2,
                                                kWidth / 2 * 4,  0,          bgra.size()};
  platform::gfx::ConverterCache cache;
  const RECT whole{0, 0, kWidth, kHeight};
  const RECT half{0, 0, kWidth / 2, kHeight / 2};
  EXPECT_EQ(convert(cache, picture, whole, meaning, platform::gfx::SurfaceView{bgra.data(), layout}, half), S_OK);
  return bgra;
}

// Each pixel of a picture shown at half its width and height is the colour
// of its 2 x 2 block's average luma and their chroma sample, with the
// picture's matrix and range: within two levels of that colour worked out
// in floating point, wherever it does not clip.
TEST(ScreenPicture, APictureShownAtHalfItsSizeHasEachBlocksColourWithinTwoLevels) {
  using platform::gfx::YuvMatrix;
  const struct {
    const char* name;
    platform::gfx::YuvMeaning meaning;
  } meanings[]{{"BT.601 limited", {YuvMatrix::Bt601, false}},
               {"BT.601 full", {YuvMatrix::Bt601, true}},
               {"BT.709 limited", {YuvMatrix::Bt709, false}},
               {"BT.709 full", {YuvMatrix::Bt709, true}}};
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  for (const auto& [pictureName, nv12] :
       {std::pair{"bars", *bars}, std::pair{"fine detail", FineDetailNv12(kWidth, kHeight)},
        std::pair{"wide colours", WideColourNv12(kWidth, kHeight)}})
    for (const auto& [meaningName, meaning] : meanings) {
      SCOPED_TRACE(std::string(pictureName) + ", " + meaningName);
      const Bytes shown = Halved(nv12, platform::gfx::ConvertToRgb, meaning);
      const BYTE* chroma = nv12.data() + std::size_t{kWidth} * kHeight;
      double largest = 0;
      for (UINT y = 0; y < kHeight / 2; ++y)
        for (UINT x = 0; x < kWidth / 2; ++x) {
          const BYTE* top = nv12.data() + std::size_t{2 * y} * kWidth + 2 * x;
          const double luma = (top[0] + top[1] + top[kWidth] + top[kWidth + 1]) / 4.0;
          const BYTE* pair = chroma + std::size_t{y} * kWidth + 2 * x;
          const std::array<double, 3> exact = ExactBgr(luma, pair[0], pair[1], meaning);
          for (std::size_t c = 0; c < 3; ++c)
            if (exact[c] >= 0 && exact[c] <= 255)
              largest = std::max(largest, std::abs(shown[(std::size_t{y} * (kWidth / 2) + x) * 4 + c] - exact[c]));
        }
      EXPECT_LE(largest, 2.0);
    }
}

// A region of a picture tall enough to be converted in bands, shown at its
// own size, gets the pixels of one conversion of the whole region: no band
// starts off its rows.
TEST(ScreenPicture, APictureShownAtItsOwnSizeIsOneConversionAcrossItsBands) {
  constexpr int kTallWidth = 1920;
  constexpr int kTallHeight = 1080;
  const Bytes nv12 = FineDetailNv12(kTallWidth, kTallHeight);
  const BYTE* luma = nv12.data();
  const BYTE* chroma = nv12.data() + std::size_t{kTallWidth} * kTallHeight;
  const platform::gfx::PictureView picture{
      D3DFMT_NV12, {luma, chroma}, {kTallWidth, kTallWidth}, kTallWidth, kTallHeight};
  // Two rows of the picture are left out at the top and at the bottom, and
  // the region lands one pixel in from the target's corner.
  constexpr int kInset = 2;
  constexpr int kRows = kTallHeight - 2 * kInset;
  constexpr int kPitch = (kTallWidth + 1) * 4;
  Bytes shown(std::size_t{kPitch} * (kRows + 1));
  const platform::gfx::HostSurfaceLayout layout{D3DFMT_A8R8G8B8, kTallWidth + 1, kRows + 1, kPitch, 0, shown.size()};
  ASSERT_GT(platform::gfx::ConversionBandCount(kTallWidth, kTallWidth, kRows), 1);
  platform::gfx::ConverterCache cache;
  const platform::gfx::YuvMeaning meaning{platform::gfx::YuvMatrix::Bt709, false};
  ASSERT_EQ(platform::gfx::ConvertToRgb(cache, picture, {0, kInset, kTallWidth, kTallHeight - kInset}, meaning,
                                        {shown.data(), layout}, {1, 1, kTallWidth + 1, kRows + 1}),
            S_OK);

  Bytes whole(std::size_t{kPitch} * (kRows + 1));
  platform::gfx::Nv12ScaledToArgb one;
  ASSERT_TRUE(one.Convert(luma + std::size_t{kInset} * kTallWidth, kTallWidth,
                          chroma + std::size_t{kInset / 2} * kTallWidth, kTallWidth, kTallWidth, kRows, meaning,
                          whole.data() + kPitch + 4, kPitch, kTallWidth, kRows));
  for (int y = 1; y <= kRows; ++y) {
    const std::size_t first = std::size_t{kPitch} * y + 4;
    ASSERT_TRUE(std::equal(shown.begin() + first, shown.begin() + first + kTallWidth * 4, whole.begin() + first))
        << "row " << y;
  }
}

ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

UINT ScreenConversionsSoFar() { return platform::gfx::TakeHostAdapterJournal().screenConversions; }

// picture converted for the screen into a BGRA image of shown, with
// background around destination, as the window shows it.
Bytes ShownConversion(const Bytes& nv12, SIZE shown, const RECT& destination, D3DCOLOR background) {
  const platform::gfx::PictureView picture{
      D3DFMT_NV12, {nv12.data(), nv12.data() + std::size_t{kWidth} * kHeight}, {kWidth, kWidth}, kWidth, kHeight};
  Bytes bgra(std::size_t{4} * shown.cx * shown.cy);
  const platform::gfx::HostSurfaceLayout layout{
      D3DFMT_A8R8G8B8, static_cast<UINT>(shown.cx), static_cast<UINT>(shown.cy), 4 * shown.cx, 0, bgra.size()};
  const platform::gfx::SurfaceView view{bgra.data(), layout};
  platform::gfx::ConverterCache cache;
  EXPECT_EQ(platform::gfx::FillAround(view, {0, 0, shown.cx, shown.cy}, destination, background), S_OK);
  // A picture of standard definition with no colour space of its own.
  const platform::gfx::YuvMeaning meaning{platform::gfx::YuvMatrix::Bt601, false};
  EXPECT_EQ(platform::gfx::ConvertToRgb(cache, picture, {0, 0, kWidth, kHeight}, meaning, view, destination), S_OK);
  return bgra;
}

Bytes WithoutAlpha(Bytes bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0;
  return bgra;
}

// Two pictures that never change presented one after the other before the
// window paints: the first is never converted, and the window's own pixels
// get the second as the screen's conversion makes it, wherever the window
// lies in its top-level window and at whichever size it shows.
TEST(ScreenPicture, OnlyThePictureLastPresentedIsConvertedWhenTheWindowPaintsStraightIntoItsPixels) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const Bytes detail = FineDetailNv12(kWidth, kHeight);
  const struct {
    const char* name;
    QPoint place;
    SIZE shown;
    RECT destination;       // in the back buffer
    RECT shownDestination;  // in the window
    D3D11_VIDEO_COLOR background;
    D3DCOLOR backgroundColour;
  } cases[] = {
      {"own size",
       {0, 0},
       {kWidth, kHeight},
       {0, 0, kWidth, kHeight},
       {0, 0, kWidth, kHeight},
       {{0, 0, 0, 1}},
       0xff000000},
      {"half size, set in",
       {7, 5},
       {kWidth / 2, kHeight / 2},
       {0, 0, kWidth, kHeight},
       {0, 0, kWidth / 2, kHeight / 2},
       {{0, 0, 0, 1}},
       0xff000000},
      {"pillarboxed at five eighths",
       {3, 11},
       {200, 150},
       {40, 0, 280, 240},
       {25, 0, 175, 150},
       {{0, 0, 1, 1}},
       0xff0000ff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::gfx::ScopedHostAdapter adapter({});
    Processor processor(*bars);
    QWidget topLevel;
    topLevel.resize(c.place.x() + c.shown.cx + 9, c.place.y() + c.shown.cy + 4);
    platform::gfx::PresentTarget window(&topLevel);
    window.setGeometry(QRect(c.place, QSize(c.shown.cx, c.shown.cy)));
    topLevel.show();
    QCoreApplication::processEvents();
    const ComPtr<IDXGISwapChain1> swapChain = processor.SwapChainFor(window.Handle());
    ASSERT_TRUE(swapChain);
    processor.Place(c.destination, c.background);
    const ComPtr<IUnknown> owner = processor.MakeOwner();
    for (const Bytes* nv12 : {&*bars, &detail}) {
      processor.ShowBorrowed(*nv12, owner.Get());
      processor.Blit(swapChain.Get());
      ASSERT_EQ(Present(swapChain.Get()), S_OK);
    }
    EXPECT_EQ(ScreenConversionsSoFar(), 0u) << "converted before the window paints";

    UINT conversions = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (conversions == 0 && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents();
      conversions += ScreenConversionsSoFar();
    }
    EXPECT_EQ(conversions, 1u);
    const auto* pixels = dynamic_cast<QImage*>(topLevel.backingStore()->paintDevice());
    ASSERT_TRUE(pixels);
    const QImage painted = pixels->copy(QRect(c.place, QSize(c.shown.cx, c.shown.cy)));
    EXPECT_EQ(WithoutAlpha(BgraBytes(painted)),
              WithoutAlpha(ShownConversion(detail, c.shown, c.shownDestination, c.backgroundColour)));
  }
}

// A paint of part of the window, as when something over it changes, draws
// the picture shown into an image once and from that image after.
TEST(ScreenPicture, PaintsOfPartOfTheWindowConvertThePictureOnce) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const platform::gfx::ScopedHostAdapter adapter({});
  Processor processor(*bars);
  QWidget topLevel;
  topLevel.resize(kWidth / 2 + 8, kHeight / 2 + 8);
  platform::gfx::PresentTarget window(&topLevel);
  const QRect place(4, 4, kWidth / 2, kHeight / 2);
  window.setGeometry(place);
  topLevel.show();
  QCoreApplication::processEvents();
  const ComPtr<IDXGISwapChain1> swapChain = processor.SwapChainFor(window.Handle());
  ASSERT_TRUE(swapChain);
  const ComPtr<IUnknown> owner = processor.MakeOwner();
  processor.ShowBorrowed(*bars, owner.Get());
  processor.Blit(swapChain.Get());
  ASSERT_EQ(Present(swapChain.Get()), S_OK);
  window.repaint();
  ASSERT_EQ(ScreenConversionsSoFar(), 1u);

  for (const QRect part : {QRect(0, 0, 10, 10), QRect(30, 20, 50, 40), QRect(0, 0, 10, 10)}) window.repaint(part);
  EXPECT_EQ(ScreenConversionsSoFar(), 1u);
  const auto* pixels = dynamic_cast<QImage*>(topLevel.backingStore()->paintDevice());
  ASSERT_TRUE(pixels);
  EXPECT_EQ(
      WithoutAlpha(BgraBytes(pixels->copy(place))),
      WithoutAlpha(ShownConversion(*bars, {kWidth / 2, kHeight / 2}, {0, 0, kWidth / 2, kHeight / 2}, 0xff000000)));
}

// The picture a window shows holds what it is drawn from, which must stay
// as it is, until another picture takes its place, whether or not it has
// been painted.
TEST(ScreenPicture, APicturePresentedHoldsWhatItIsDrawnFromUntilAnotherReplacesIt) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const platform::gfx::ScopedHostAdapter adapter({});
  Processor processor(*bars);
  const auto window = MakeTarget(kWidth / 2, kHeight / 2);
  const ComPtr<IDXGISwapChain1> swapChain = processor.SwapChainFor(window->Handle());
  ASSERT_TRUE(swapChain);
  const ComPtr<IUnknown> first = processor.MakeOwner();
  const ComPtr<IUnknown> second = processor.MakeOwner();
  const ULONG unheld = References(first.Get());
  processor.ShowBorrowed(*bars, first.Get());
  processor.Blit(swapChain.Get());
  ASSERT_EQ(Present(swapChain.Get()), S_OK);
  processor.ShowBorrowed(*bars, second.Get());
  EXPECT_GT(References(first.Get()), unheld) << "let go of before it was painted";
  window->repaint();
  EXPECT_GT(References(first.Get()), unheld) << "let go of once painted";
  processor.Blit(swapChain.Get());
  ASSERT_EQ(Present(swapChain.Get()), S_OK);
  EXPECT_EQ(References(first.Get()), unheld) << "held once replaced";
}

// A window of shown set in its top-level window, over one video processor
// whose pictures it paints straight into its pixels.
class PaintedWindow {
 public:
  // borrowed: the pictures are textures that never change, drawn when the
  // window paints; otherwise one texture drawn over for each, converted at
  // present.
  PaintedWindow(const Bytes& first, QWidget& topLevel, const QRect& place, bool borrowed)
      : processor_(first), window_(&topLevel), borrowed_(borrowed) {
    window_.setGeometry(place);
  }

  platform::gfx::PresentTarget& Window() { return window_; }

  // Presents nv12 at destination of the back buffer with background around
  // it, and paints the window.
  void Show(const Bytes& nv12, const RECT& destination, const D3D11_VIDEO_COLOR& background) {
    if (!swapChain_) swapChain_ = processor_.SwapChainFor(window_.Handle());
    ASSERT_TRUE(swapChain_);
    processor_.Place(destination, background);
    if (borrowed_)
      processor_.ShowBorrowed(nv12, owner_.Get());
    else
      processor_.PaintPicture(nv12);
    processor_.Blit(swapChain_.Get());
    ASSERT_EQ(Present(swapChain_.Get()), S_OK);
    window_.repaint();
  }

 private:
  Processor processor_;
  platform::gfx::PresentTarget window_;
  const bool borrowed_;
  const ComPtr<IUnknown> owner_ = processor_.MakeOwner();
  ComPtr<IDXGISwapChain1> swapChain_;
};

// The pixels of a top-level window's backing store.
QImage* WindowPixels(QWidget& topLevel) { return dynamic_cast<QImage*>(topLevel.backingStore()->paintDevice()); }

// The shown BGRA bytes with the columns [left, right) set to colour.
Bytes WithColumns(Bytes bgra, SIZE shown, int left, int right, QRgb colour) {
  for (int y = 0; y < shown.cy; ++y)
    for (int x = left; x < right; ++x) {
      BYTE* pixel = bgra.data() + (std::size_t(y) * shown.cx + x) * 4;
      pixel[0] = static_cast<BYTE>(qBlue(colour));
      pixel[1] = static_cast<BYTE>(qGreen(colour));
      pixel[2] = static_cast<BYTE>(qRed(colour));
    }
  return bgra;
}

// The window draws the background around the picture into its pixels
// again only when they may not hold it: once it drew it there for a
// picture at the same place, and nothing else changed them since, the
// background stays as it is. A paint behind the image's back (through
// pixels taken earlier) tells which: green in the left bar stays only if
// the window did not fill it again.
TEST(ScreenPicture, TheWindowFillsAroundThePictureAgainOnlyWhenItsPixelsMayHaveChanged) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const Bytes detail = FineDetailNv12(kWidth, kHeight);
  constexpr SIZE kShown{200, 150};
  const QRect place(3, 11, kShown.cx, kShown.cy);
  const RECT pillarbox{40, 0, 280, 240};
  const RECT pillarboxShown{25, 0, 175, 150};
  const RECT movedRight{80, 0, 320, 240};
  const RECT movedRightShown{50, 0, 200, 150};
  const D3D11_VIDEO_COLOR blue{{0, 0, 1, 1}};
  const D3D11_VIDEO_COLOR red{{1, 0, 0, 1}};
  const QRgb green = qRgb(0, 255, 0);
  struct Case {
    const char* name;
    bool painterOverWindow;  // a painter writes into the left bar before the next picture
    const RECT& destination;
    const RECT& shownDestination;
    const D3D11_VIDEO_COLOR& background;
    D3DCOLOR backgroundColour;
    bool greenKept;
  };
  const Case cases[] = {
      {"the same place, nothing else written", false, pillarbox, pillarboxShown, blue, 0xff0000ff, true},
      {"another background colour", false, pillarbox, pillarboxShown, red, 0xffff0000, false},
      {"the picture moved", false, movedRight, movedRightShown, blue, 0xff0000ff, false},
      {"a painter wrote into the window", true, pillarbox, pillarboxShown, blue, 0xff0000ff, false},
  };
  for (const bool borrowed : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (borrowed ? ", borrowed" : ", converted at present"));
      const platform::gfx::ScopedHostAdapter adapter({});
      QWidget topLevel;
      topLevel.resize(place.right() + 9, place.bottom() + 5);
      PaintedWindow painted(*bars, topLevel, place, borrowed);
      topLevel.show();
      QCoreApplication::processEvents();
      painted.Show(*bars, pillarbox, blue);
      QImage* pixels = WindowPixels(topLevel);
      ASSERT_TRUE(pixels);
      // Taking the pixels changes the image; the next paint sees it.
      BYTE* const behindTheBack = pixels->bits();
      painted.Window().repaint();
      const auto bytesPerLine = static_cast<std::size_t>(pixels->bytesPerLine());
      for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x < place.left() + pillarboxShown.left; ++x)
          reinterpret_cast<QRgb*>(behindTheBack + y * bytesPerLine)[x] = green;
      if (c.painterOverWindow) {
        QPainter painter(pixels);
        painter.fillRect(QRect(place.topLeft() + QPoint(2, 2), QSize(8, 8)), Qt::yellow);
      }

      painted.Show(detail, c.destination, c.background);
      const Bytes shown = BgraBytes(pixels->copy(place));
      const Bytes drawn = ShownConversion(detail, kShown, c.shownDestination, c.backgroundColour);
      EXPECT_EQ(WithoutAlpha(shown),
                WithoutAlpha(c.greenKept ? WithColumns(drawn, kShown, 0, pillarboxShown.left, green) : drawn));
    }
}

// Windows side by side, as the tracks of a split preview, each paint in
// turn between two paints of the other: neither draws into the other's
// pixels, so each keeps the background it drew (green drawn into it
// behind the image's back stays).
TEST(ScreenPicture, WindowsSideBySideKeepTheirBackgroundWhileTheOtherPaints) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  const Bytes detail = FineDetailNv12(kWidth, kHeight);
  constexpr SIZE kShown{200, 150};
  const RECT pillarbox{40, 0, 280, 240};
  const RECT pillarboxShown{25, 0, 175, 150};
  const D3D11_VIDEO_COLOR blue{{0, 0, 1, 1}};
  const QRgb green = qRgb(0, 255, 0);
  const platform::gfx::ScopedHostAdapter adapter({});
  QWidget topLevel;
  topLevel.resize(2 * kShown.cx, kShown.cy);
  const QRect places[] = {QRect(0, 0, kShown.cx, kShown.cy), QRect(kShown.cx, 0, kShown.cx, kShown.cy)};
  PaintedWindow left(*bars, topLevel, places[0], true);
  PaintedWindow right(*bars, topLevel, places[1], true);
  topLevel.show();
  QCoreApplication::processEvents();
  QImage* pixels = WindowPixels(topLevel);
  ASSERT_TRUE(pixels);
  BYTE* const behindTheBack = pixels->bits();
  const auto bytesPerLine = static_cast<std::size_t>(pixels->bytesPerLine());
  for (PaintedWindow* painted : {&left, &right}) painted->Show(*bars, pillarbox, blue);
  for (const QRect& place : places)
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x < place.left() + pillarboxShown.left; ++x)
        reinterpret_cast<QRgb*>(behindTheBack + y * bytesPerLine)[x] = green;

  for (PaintedWindow* painted : {&left, &right, &left}) painted->Show(detail, pillarbox, blue);
  const Bytes kept =
      WithColumns(ShownConversion(detail, kShown, pillarboxShown, 0xff0000ff), kShown, 0, pillarboxShown.left, green);
  for (const QRect& place : places) {
    SCOPED_TRACE(place.left() == 0 ? "left" : "right");
    EXPECT_EQ(WithoutAlpha(BgraBytes(pixels->copy(place))), WithoutAlpha(kept));
  }
}

// A widget that paints its whole area in one colour, translucent or not.
class Veil final : public QWidget {
 public:
  Veil(QWidget* parent, QColor colour) : QWidget(parent), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  const QColor colour_;
};

// A translucent widget over the window's background, as an image overlay
// over a track, is blended over the background once at each paint, never
// over what it left there at the last.
TEST(ScreenPicture, AWidgetOverTheBackgroundIsBlendedOverItOnceAtEachPaint) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", kWidth, kHeight, false, false);
  ASSERT_TRUE(bars);
  constexpr SIZE kShown{200, 150};
  const RECT pillarbox{40, 0, 280, 240};
  const D3D11_VIDEO_COLOR blue{{0, 0, 1, 1}};
  const QColor translucentWhite(255, 255, 255, 128);
  QImage once(1, 1, QImage::Format_RGB32);
  once.fill(QColor(0, 0, 255));
  QPainter(&once).fillRect(0, 0, 1, 1, translucentWhite);
  const platform::gfx::ScopedHostAdapter adapter({});
  QWidget topLevel;
  topLevel.resize(kShown.cx, kShown.cy);
  PaintedWindow painted(*bars, topLevel, QRect(0, 0, kShown.cx, kShown.cy), true);
  Veil veil(&painted.Window(), translucentWhite);
  veil.setGeometry(0, 0, 10, kShown.cy);
  topLevel.show();
  QCoreApplication::processEvents();
  for (int paint = 0; paint < 3; ++paint) {
    painted.Show(*bars, pillarbox, blue);
    const QImage* pixels = WindowPixels(topLevel);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixel(5, 70) & RGB_MASK, once.pixel(0, 0) & RGB_MASK) << "paint " << paint;
  }
}

}  // namespace
