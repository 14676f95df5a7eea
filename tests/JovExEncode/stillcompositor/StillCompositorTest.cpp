// Overlays burnt into NV12 frames: masks against small golden pictures
// worked out here, stills with alpha against pixels computed by hand from
// the video-level and premultiplication rules, fits cut at the frame's
// edges, the order and the frame range of overlays, and stills that are
// refused.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "JovExEncode/stillcompositor/CStillCompositor.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

constexpr INT kWidth = 64, kHeight = 48;
constexpr BYTE kBackgroundLuma = 100;

// An NV12 frame whose luma is luma(x, y) and whose chroma is chroma(x, y)
// for the sample of pixels 2x, 2y (U, then V), neutral when not given.
ComPtr<IRovaVideoFrame> MakeFrame(const std::function<BYTE(int, int)>& luma, INT width = kWidth, INT height = kHeight,
                                  INT fieldOrder = 2,
                                  const std::function<std::pair<BYTE, BYTE>(int, int)>& chroma = nullptr) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(VideoFourCC_NV12));
  format->SetSize(RovaMakePair(UINT(width), UINT(height)));
  EXPECT_EQ(S_OK, format->SetDisplayAspectRatio(RovaMakePair(UINT(width), UINT(height))));
  format->SetFieldOrder(fieldOrder);
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(S_OK, CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr));
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  BYTE* y = nullptr;
  BYTE* uv = nullptr;
  INT yStride = 0, uvStride = 0;
  EXPECT_EQ(S_OK, memory->GetPlanePointer(0, &y));
  EXPECT_EQ(S_OK, memory->GetPlanePointer(1, &uv));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(0, nullptr, &yStride, nullptr));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(1, nullptr, &uvStride, nullptr));
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) y[row * yStride + column] = luma(column, row);
  for (int row = 0; row < height / 2; ++row)
    for (int column = 0; column < width / 2; ++column) {
      const auto [u, v] = chroma ? chroma(column, row) : std::pair<BYTE, BYTE>{128, 128};
      uv[row * uvStride + 2 * column] = u;
      uv[row * uvStride + 2 * column + 1] = v;
    }
  return frame;
}

ComPtr<IRovaVideoFrame> GreyFrame() {
  return MakeFrame([](int, int) { return kBackgroundLuma; });
}

struct Planes {
  std::vector<BYTE> luma;
  std::vector<BYTE> chroma;
  INT width = 0;
  BYTE Y(int x, int y) const { return luma[static_cast<std::size_t>(y * width + x)]; }
};

Planes Read(IRovaVideoFrame* frame) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, frame->GetVideoInfo(format.ReleaseAndGetAddressOf()));
  const INT width = format->GetWidth(), height = format->GetHeight();
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* y = nullptr;
  BYTE* uv = nullptr;
  INT yStride = 0, uvStride = 0;
  EXPECT_EQ(S_OK, memory->GetPlanePointer(0, &y));
  EXPECT_EQ(S_OK, memory->GetPlanePointer(1, &uv));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(0, nullptr, &yStride, nullptr));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(1, nullptr, &uvStride, nullptr));
  Planes planes;
  planes.width = width;
  for (int row = 0; row < height; ++row)
    planes.luma.insert(planes.luma.end(), y + row * yStride, y + row * yStride + width);
  for (int row = 0; row < height / 2; ++row)
    planes.chroma.insert(planes.chroma.end(), uv + row * uvStride, uv + row * uvStride + width);
  return planes;
}

std::shared_ptr<_COMPOSITE_INFO> Overlay(const std::wstring& path, INT x, INT y, INT width, INT height, INT fit = 0,
                                         INT opacity = 100, INT inFrame = 0, INT outFrame = 1000) {
  auto overlay = std::make_shared<_COMPOSITE_INFO>();
  overlay->type = path.starts_with(L"<") ? 1 : 0;
  overlay->path = path;
  overlay->x = x;
  overlay->y = y;
  overlay->width = width;
  overlay->height = height;
  overlay->fit = fit;
  overlay->opacity = opacity;
  overlay->inFrame = inFrame;
  overlay->outFrame = outFrame;
  return overlay;
}

// The golden picture of a mask test: luma inside the rectangle, the
// background's outside, neutral chroma everywhere.
void ExpectGolden(const Planes& got, const QRect& rect, const std::function<int(int, int)>& inside, int tolerance) {
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int expected = rect.contains(x, y) ? inside(x, y) : kBackgroundLuma;
      if (std::abs(int(got.Y(x, y)) - expected) > tolerance && wrong++ < 5)
        ADD_FAILURE() << "luma at (" << x << ", " << y << ") is " << int(got.Y(x, y)) << ", not " << expected;
    }
  for (BYTE c : got.chroma)
    if (std::abs(int(c) - 128) > 1 && wrong++ < 5) ADD_FAILURE() << "chroma " << int(c);
}

class StillCompositorTest : public testing::Test {
 protected:
  HRESULT Compose(const std::vector<std::shared_ptr<_COMPOSITE_INFO>>& overlays, IRovaVideoFrame* frame,
                  INT index = 0) {
    CStillCompositor compositor(logger_.Get(), nullptr);
    const HRESULT hr = compositor.Initialize(overlays);
    if (FAILED(hr)) return hr;
    return compositor.CompositeFrame(index, frame);
  }

  // A still written by Qt: every pixel colour(x, y).
  std::wstring WriteStill(const char* name, int width, int height, const std::function<QRgb(int, int)>& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.setPixel(x, y, colour(x, y));
    const std::filesystem::path path = folder_.File(name);
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return platform::WideFromPath(path);
  }

  TemporaryFolder folder_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
};

TEST_F(StillCompositorTest, SolidMasksPaintVideoLevelsAtTheirOpacity) {
  struct MaskCase {
    const wchar_t* keyword;
    INT opacity;
    int luma;
  };
  // Half opacity is alpha 127: 16 x 127 / 255 + 100 x 128 / 255.
  const MaskCase cases[] = {{L"<BLACK>", 100, 16},
                            {L"<WHITE>", 100, 235},
                            {L"<GRAY>", 100, 128},
                            {L"<grey>", 100, 128},
                            {L"<BLACK>", 50, 58}};
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(testing::Message() << platform::WideToUtf8(c.keyword) << " " << c.opacity);
    auto frame = GreyFrame();
    ASSERT_EQ(S_OK, Compose({Overlay(c.keyword, 8, 6, 20, 10, 0, c.opacity)}, frame.Get()));
    ExpectGolden(
        Read(frame.Get()), QRect(8, 6, 20, 10), [&](int, int) { return c.luma; }, 1);
  }
  auto frame = GreyFrame();
  ASSERT_EQ(S_OK, Compose({Overlay(L"<WHITE>", -1, -1, -1, -1)}, frame.Get()));
  ExpectGolden(
      Read(frame.Get()), QRect(0, 0, kWidth, kHeight), [](int, int) { return 235; }, 1);
}

TEST_F(StillCompositorTest, AnUnknownKeywordOrAnEmptyPathDrawsTheHatchOverTheWholeFrame) {
  for (const wchar_t* path : {L"<BLUR>", L""}) {
    SCOPED_TRACE(platform::WideToUtf8(path));
    auto logger = RecordingTeskLogger::Create();
    auto frame = GreyFrame();
    CStillCompositor compositor(logger.Get(), nullptr);
    ASSERT_EQ(S_OK, compositor.Initialize({Overlay(path, -1, -1, -1, -1, 0, 10)}));
    ASSERT_EQ(S_OK, compositor.CompositeFrame(0, frame.Get()));
    EXPECT_TRUE(logger->Contains(Level::Error, L"unknown mask set : "));
    EXPECT_EQ(*path == 0, logger->Contains(Level::Error, L"composite still path is not set"));
    // Lines three pixels wide going down to the right, red at video levels
    // (luma 0.299 x 235 of the small frame's BT.601 matrix), over opaque dark
    // whatever the opacity. Luma is not subsampled, so it shows the pattern.
    const Planes planes = Read(frame.Get());
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int offset = ((x - y) % 8 + 8) % 8;
        const bool line = offset <= 1 || offset == 7;
        ASSERT_NEAR(line ? 70 : 16, planes.Y(x, y), 2) << x << ", " << y;
      }
  }
}

TEST_F(StillCompositorTest, AMosaicTurnsTheAreaIntoBlocksOfItsMeanColour) {
  // A luma ramp across the frame; the area of 48 x 32 at (8, 8) on a frame
  // of 48 lines has blocks of 16.
  auto frame = MakeFrame([](int x, int) { return static_cast<BYTE>(40 + 2 * x); });
  ASSERT_EQ(S_OK, Compose({Overlay(L"<MOSAIC>", 8, 8, 48, 32)}, frame.Get()));
  const Planes planes = Read(frame.Get());
  const QRect area(8, 8, 48, 32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!area.contains(x, y)) {
        ASSERT_EQ(40 + 2 * x, planes.Y(x, y)) << "outside at " << x << ", " << y;
        continue;
      }
      // Each block is the mean of its columns of the ramp.
      const int first = 8 + (x - 8) / 16 * 16;
      const int mean = 40 + 2 * first + 15;
      ASSERT_NEAR(mean, planes.Y(x, y), 2) << x << ", " << y;
    }
}

TEST_F(StillCompositorTest, AStillWithAlphaIsComposedAtVideoLevelsWithinOneCodeValue) {
  // Columns of grey levels with alpha falling by rows; drawn at its own
  // size from x = -2 (so its third column shows at the frame's left edge).
  const auto colour = [](int x, int y) {
    const int grey = 30 * x;
    return qRgba(grey, grey, grey, 255 - 40 * y);
  };
  const std::wstring still = WriteStill("alpha.png", 8, 6, colour);
  auto frame = GreyFrame();
  ASSERT_EQ(S_OK, Compose({Overlay(still, -2, 3, -1, -1, 0, 80)}, frame.Get()));
  const Planes planes = Read(frame.Get());
  const int alphaOfOpacity = 80 * 255 / 100;
  const auto roundEven = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int expected = kBackgroundLuma;
      const int sx = x + 2, sy = y - 3;
      if (sx < 8 && sy >= 0 && sy < 6) {
        const QRgb pixel = colour(sx, sy);
        const int level = roundEven(qRed(pixel) * 220 / 256.0) + 16;
        const int alpha = roundEven(qAlpha(pixel) * alphaOfOpacity / 256.0);
        const double premultiplied = std::round(level * alpha / 255.0);
        expected = static_cast<int>(std::lround(premultiplied + kBackgroundLuma * (255 - alpha) / 255.0));
      }
      ASSERT_NEAR(expected, planes.Y(x, y), 1) << x << ", " << y;
    }
}

TEST_F(StillCompositorTest, FittedStillsAreScaledToTheirPlacementAndCutAtTheFramesEdges) {
  // A white top half over a black bottom half: a fit 3 (full width) of a
  // square on a 64 x 48 frame is 64 x 64 at y = -8, so the frame shows its
  // rows 8 to 55 and the boundary between the halves at row 24.
  const std::wstring still =
      WriteStill("halves.png", 16, 16, [](int, int y) { return y < 8 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
  auto frame = GreyFrame();
  ASSERT_EQ(S_OK, Compose({Overlay(still, -1, -1, -1, -1, 3)}, frame.Get()));
  const Planes planes = Read(frame.Get());
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_NEAR(235, planes.Y(x, 0), 1);
    EXPECT_NEAR(235, planes.Y(x, 16), 1);
    EXPECT_NEAR(16, planes.Y(x, 32), 1);
    EXPECT_NEAR(16, planes.Y(x, kHeight - 1), 1);
  }
  // Fit 1 (inside): 48 x 48 centred at x = 8, the rest untouched.
  frame = GreyFrame();
  ASSERT_EQ(S_OK, Compose({Overlay(still, -1, -1, -1, -1, 1)}, frame.Get()));
  const Planes inside = Read(frame.Get());
  EXPECT_EQ(kBackgroundLuma, inside.Y(7, 10));
  EXPECT_NEAR(235, inside.Y(8, 10), 1);
  EXPECT_NEAR(16, inside.Y(55, 40), 1);
  EXPECT_EQ(kBackgroundLuma, inside.Y(56, 40));
}

TEST_F(StillCompositorTest, TheFirstListedOverlayEndsOnTop) {
  auto frame = GreyFrame();
  ASSERT_EQ(S_OK, Compose({Overlay(L"<WHITE>", 0, 0, 16, 16), Overlay(L"<BLACK>", 8, 8, 16, 16)}, frame.Get()));
  const Planes planes = Read(frame.Get());
  EXPECT_NEAR(235, planes.Y(10, 10), 1) << "the overlap shows the first overlay";
  EXPECT_NEAR(16, planes.Y(20, 20), 1);
}

TEST_F(StillCompositorTest, AnOverlayIsActiveFromItsInFrameUpToItsOutFrame) {
  const auto overlays = {Overlay(L"<BLACK>", 0, 0, 8, 8, 0, 100, 100, 200)};
  CStillCompositor compositor(logger_.Get(), nullptr);
  ASSERT_EQ(S_OK, compositor.Initialize(overlays));
  for (const auto& [index, drawn] : {std::pair{-1, false}, {99, false}, {100, true}, {199, true}, {200, false}}) {
    auto frame = GreyFrame();
    ASSERT_EQ(S_OK, compositor.CompositeFrame(index, frame.Get()));
    EXPECT_EQ(drawn ? 16 : kBackgroundLuma, Read(frame.Get()).Y(0, 0)) << "frame " << index;
  }
}

TEST_F(StillCompositorTest, AStillThatCannotBeReadFailsTheCompositor) {
  const std::filesystem::path damaged = folder_.File("damaged.png");
  {
    std::FILE* file = std::fopen(damaged.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n not really", file);
    std::fclose(file);
  }
  // Over the size bound by its header alone: its pixels are never decoded.
  const std::wstring huge = WriteStill("huge.png", kMaxStillSide + 1, 1, [](int, int) { return qRgb(1, 2, 3); });
  for (const std::wstring& path : {platform::WideFromPath(folder_.File("missing.png")), platform::WideFromPath(damaged),
                                   huge, platform::WideFromPath(folder_.Path())}) {
    SCOPED_TRACE(platform::WideToUtf8(path));
    auto logger = RecordingTeskLogger::Create();
    CStillCompositor compositor(logger.Get(), nullptr);
    EXPECT_EQ(E_FAIL, compositor.Initialize({Overlay(L"<BLACK>", 0, 0, 1, 1), Overlay(path, 0, 0, -1, -1)}));
    EXPECT_TRUE(logger->Contains(Level::Error, L"composite still load failed : " + path));
  }
}

// A mask drawn as on a work image of the whole frame: the frame converted
// to BGRA and back whole, at its own levels, as the frame describes its
// colour (none: the matrix of its height).
Planes MaskOverWholeFrame(IRovaVideoFrame* frame, const std::function<void(QImage&)>& draw) {
  using namespace platform::codecsdk;
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, frame->GetVideoInfo(format.ReleaseAndGetAddressOf()));
  const INT width = format->GetWidth(), height = format->GetHeight();
  std::vector<BYTE> pixels(static_cast<std::size_t>(format->GetStride()) * height * 3 / 2);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  std::copy_n(memory->GetBufferPointer(), pixels.size(), pixels.begin());
  std::vector<BYTE> work(static_cast<std::size_t>(width) * height * 4);
  const auto bind = [&](UccFrame& bound, BYTE* buffer, UINT fourCC, INT stride) {
    UccFrameDescriptor descriptor;
    const INT strides[4] = {stride, 0, 0, 0};
    EXPECT_EQ(0, FillUccFrameDescriptor(&descriptor, UINT(width), UINT(height), fourCC, strides));
    EXPECT_EQ(0, UCC_InitFrameBuffer(&bound, buffer, &descriptor));
    bound.range = kUccRangeFull;
    bound.progressive = format->GetFieldOrder() == 2 ? 1 : 0;
  };
  UccFrame picture{}, image{};
  bind(picture, pixels.data(), VideoFourCC_NV12, format->GetStride());
  bind(image, work.data(), VideoFourCC_BGRA, width * 4);
  UccHandle converter = UCC_Create(nullptr);
  UccSettings settings{};
  EXPECT_EQ(0, UCC_Transform(converter, &image, &picture, &settings));
  {
    QImage drawn(work.data(), width, height, width * 4, QImage::Format_ARGB32);
    draw(drawn);
  }
  EXPECT_EQ(0, UCC_Transform(converter, &picture, &image, &settings));
  UCC_Destroy(converter);
  ComPtr<IRovaVideoFrame> copy;
  EXPECT_EQ(S_OK, CreateRovaSystemMemoryVideoFrame(copy.ReleaseAndGetAddressOf(), format.Get(), nullptr));
  std::copy(pixels.begin(), pixels.end(),
            platform::QueryAs<IRovaSystemMemoryVideoFrame>(copy.Get())->GetBufferPointer());
  return Read(copy.Get());
}

TEST_F(StillCompositorTest, AMaskOnPartOfTheFrameIsDrawnAsOnTheWholeFrameAndLeavesTheRestExactlyAsItWas) {
  // Saturated, changing colours, which a conversion to RGB and back does
  // not keep exactly, on a 720-line frame (BT.709 when no matrix is given).
  constexpr INT width = 640, height = 720;
  const auto luma = [](int x, int y) { return static_cast<BYTE>(16 + (x * 7 + y * 3 + (x * y) % 23) % 220); };
  const auto chroma = [](int x, int y) {
    return std::pair{static_cast<BYTE>(128 + 110 * std::sin(x / 9.0)),
                     static_cast<BYTE>(128 + 110 * std::cos(y / 7.0))};
  };
  struct PartCase {
    const char* what;
    const wchar_t* keyword;
    QRect mask;  // as given
    INT fieldOrder;
  };
  const PartCase cases[] = {
      {"inside, at odd pixels", L"<BLACK>", QRect(201, 157, 123, 77), 2},
      {"inside, interlaced", L"<BLACK>", QRect(201, 157, 123, 77), 1},
      {"at the bottom right corner", L"<BLACK>", QRect(560, 650, 80, 70), 2},
      {"running off the right edge", L"<BLACK>", QRect(600, 9, 200, 40), 2},
      {"a mosaic", L"<MOSAIC>", QRect(99, 301, 150, 90), 2},
      {"the hatch, its lines where the frame's would be", L"<UNKNOWN>", QRect(333, 45, 61, 83), 2}};
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = MakeFrame(luma, width, height, c.fieldOrder, chroma);
    const Planes original = Read(frame.Get());
    const QRect mask = c.mask.intersected(QRect(0, 0, width, height));
    const OverlayKind kind = MaskKindOf(c.keyword);
    const Planes whole = MaskOverWholeFrame(frame.Get(), [&](QImage& image) {
      if (kind == OverlayKind::Mosaic)
        PaintMosaic(image, mask);
      else
        QPainter(&image).fillRect(mask, MaskBrush(kind, 100));
    });
    ASSERT_EQ(S_OK,
              Compose({Overlay(c.keyword, c.mask.x(), c.mask.y(), c.mask.width(), c.mask.height())}, frame.Get()));
    const Planes got = Read(frame.Get());
    // A chroma sample belongs to the mask when one of its four pixels does;
    // further than a converter's reach away, the frame keeps its own.
    const QRect chromaOfMask(mask.left() / 2, mask.top() / 2, (mask.right() / 2) - mask.left() / 2 + 1,
                             (mask.bottom() / 2) - mask.top() / 2 + 1);
    const QRect reach = mask.adjusted(-48, -48, 48, 48);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int at = y * width + x;
        const BYTE expected = mask.contains(x, y) ? whole.luma[at] : original.luma[at];
        const bool either = !mask.contains(x, y) && reach.contains(x, y) && got.luma[at] == whole.luma[at];
        if (got.luma[at] != expected && !either && wrong++ < 5)
          ADD_FAILURE() << "luma at (" << x << ", " << y << ") is " << int(got.luma[at]) << ", not " << int(expected);
      }
    for (int y = 0; y < height / 2; ++y)
      for (int x = 0; x < width; ++x) {
        const int at = y * width + x;
        const bool inMask = chromaOfMask.contains(x / 2, y);
        const BYTE expected = inMask ? whole.chroma[at] : original.chroma[at];
        const bool either = !inMask && reach.contains(x, 2 * y) && got.chroma[at] == whole.chroma[at];
        if (got.chroma[at] != expected && !either && wrong++ < 5)
          ADD_FAILURE() << "chroma at (" << x / 2 << ", " << y << ") is " << int(got.chroma[at]) << ", not "
                        << int(expected);
      }
    EXPECT_EQ(0, wrong);
  }
}

}  // namespace
