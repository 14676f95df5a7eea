// The annotation layers: the veil with holes under rectangles, the strokes
// on a transparent sheet, the layer's place over the preview, resizing onto
// a new device, and layers too small for a device of their own size.

#include <gtest/gtest.h>

#include "FakePalette.h"
#include "JovFilePlayer/preview/annotation/CAnnotationLayer.h"
#include "RovaVideoInfo.h"
#include "support/Screenshot.h"

namespace {

// Feeds strokes through a CAnnoManager that the fixture and the layer share, so the layer itself
// is told only its geometry. A test that looks at pixels makes the layer, draws into the model,
// calls RenderLayer and only then reads Picture or RenderToFrame. Each render is asked for
// explicitly and its result asserted first, so a failed render is not mistaken for a wrong pixel.
// Expected colours are 0xAARRGGBB, as QImage::pixel returns them.
constexpr WPARAM kButton = 0x0001;

// Members are initialised in the order they are declared, so palette_ must stay above model_,
// whose initialiser takes it. d3d_ is empty until SetUp fills it.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.ReleaseAndGetAddressOf()), S_OK); }

  // Both rectangles use the same coordinates; the difference of their corners is the layer's
  // offset in the preview. The checks are EXPECT because gtest's ASSERT macros do not compile in a
  // function that returns a value, so a failure here does not stop the test.
  std::unique_ptr<CAnnotationLayer> MakeLayer(int kind, const QRect& rect, const QRect& preview) {
    auto layer = std::make_unique<CAnnotationLayer>(d3d_.Get(), kind, model_, nullptr);
    EXPECT_EQ(layer->Create(), S_OK);
    EXPECT_EQ(layer->SetLayerGeometry(rect, preview), S_OK);
    return layer;
  }
  // Plays one whole stroke: press, a single move, release. The points are relative to the preview
  // passed in, whose corner is (0, 0) here even when the layer's preview lies at (100, 100).
  void Draw(int tool, POINT from, POINT to, const RECT& preview) {
    palette_->SetTool(tool);
    model_->BeginStroke(kButton, from, preview);
    model_->ContinueStroke(to, preview);
    model_->EndStroke(to, preview);
  }

  platform::ComPtr<IDirect3D9Ex> d3d_;
  std::shared_ptr<FakePalette> palette_ = std::make_shared<FakePalette>();
  std::shared_ptr<CAnnoManager> model_ = std::make_shared<CAnnoManager>(palette_);
};

TEST_F(LayerTest, TheVeilIsDarkExceptUnderRectangles) {
  const QRect preview(100, 100, 320, 240);
  const auto veil = MakeLayer(CAnnotationLayer::kVeilLayer, preview, preview);
  Draw(kAnnoToolRect, {100, 60}, {200, 160}, RECT{0, 0, 320, 240});
  Draw(kAnnoToolLine, {10, 200}, {300, 200}, RECT{0, 0, 320, 240});  // strokes stay off the veil
  ASSERT_EQ(veil->RenderLayer(), S_OK);
  const QImage picture = veil->Picture();
  ASSERT_EQ(picture.size(), QSize(320, 240));
  EXPECT_EQ(picture.pixel(20, 20), 0xC0000000u);
  // (150, 110) is inside the rectangle from (100, 60) to (200, 160). (150, 200) below is on the
  // line, yet keeps the full veil.
  EXPECT_EQ(picture.pixel(150, 110), 0x00000000u);
  EXPECT_EQ(picture.pixel(150, 200), 0xC0000000u);
  veil->setGeometry(preview);
  SaveScreenshot(*veil);
}

TEST_F(LayerTest, StrokesLieOnATransparentSheetWhereTheLayerMeetsThePreview) {
  // The layer shows only the part of the preview from (50, 20) on.
  const QRect preview(100, 100, 320, 240);
  const QRect visible(150, 120, 270, 220);
  const auto strokes = MakeLayer(CAnnotationLayer::kStrokesLayer, visible, preview);
  palette_->SetColour(1);
  Draw(kAnnoToolLine, {60, 100}, {300, 100}, RECT{0, 0, 320, 240});
  ASSERT_EQ(strokes->RenderLayer(), S_OK);
  const QImage picture = strokes->Picture();
  ASSERT_EQ(picture.size(), visible.size());
  // Preview (200, 100) is layer (150, 80): nine passes at alpha 192 make
  // the middle of the stroke opaque red; its rim fades.
  EXPECT_EQ(picture.pixel(150, 80), 0xFFFF0000u);
  const QRgb rim = picture.pixel(150, 85);
  EXPECT_GT(qAlpha(rim), 0);
  EXPECT_LT(qAlpha(rim), 255);
  EXPECT_LE(qRed(rim), qAlpha(rim));  // premultiplied
  EXPECT_EQ(picture.pixel(150, 40), 0x00000000u);
}

TEST_F(LayerTest, ANewSizeGetsANewDeviceThatTheStrokesFollow) {
  const QRect preview(0, 0, 200, 100);
  const auto strokes = MakeLayer(CAnnotationLayer::kStrokesLayer, preview, preview);
  EXPECT_EQ(strokes->BackBufferSize(), QSize(200, 100));
  const QRect larger(0, 0, 400, 300);
  ASSERT_EQ(strokes->SetLayerGeometry(larger, larger), S_OK);
  EXPECT_EQ(strokes->BackBufferSize(), QSize(400, 300));
  // (350, 250) lies outside the first 200 x 100 buffer, so the point can show only if drawing goes
  // to the new device.
  Draw(kAnnoToolPoint, {350, 250}, {350, 250}, RECT{0, 0, 400, 300});
  ASSERT_EQ(strokes->RenderLayer(), S_OK);
  EXPECT_EQ(qAlpha(strokes->Picture().pixel(350, 250)), 191);
}

TEST_F(LayerTest, ATinyOrEmptyLayerStillHasAnEightByEightDeviceAndDrawsNothing) {
  Draw(kAnnoToolLine, {0, 0}, {50, 50}, RECT{0, 0, 100, 100});
  for (const QRect& rect : {QRect(10, 10, 3, 2), QRect(10, 10, 0, 0)}) {
    const auto layer = MakeLayer(CAnnotationLayer::kVeilLayer, rect, rect);
    EXPECT_EQ(layer->BackBufferSize(), QSize(8, 8));
    EXPECT_EQ(layer->RenderLayer(), S_OK);
    // The 8 x 8 minimum applies to the device only; the picture keeps the layer's own 3 x 2 or 0 x
    // 0.
    EXPECT_EQ(layer->Picture().size(), rect.size());
  }
}

platform::ComPtr<IRovaVideoInfo> BgraFormat(UINT width, UINT height) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_BGRA), S_OK);
  format->SetSize(RovaMakePair(width, height));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
  format->SetFieldOrder(2);
  return format;
}

TEST_F(LayerTest, TheLayerScalesIntoAFrameWithItsStraightAlpha) {
  const QRect preview(0, 0, 160, 90);
  const auto veil = MakeLayer(CAnnotationLayer::kVeilLayer, preview, preview);
  // Doubling moves this hole to (80, 40)-(240, 140), with (160, 90) at its centre. (300, 170)
  // comes from (150, 85), outside it.
  Draw(kAnnoToolRect, {40, 20}, {120, 70}, RECT{0, 0, 160, 90});
  ASSERT_EQ(veil->RenderLayer(), S_OK);
  const auto format = BgraFormat(320, 180);
  platform::ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(veil->RenderToFrame(format.Get(), frame.ReleaseAndGetAddressOf()), S_OK);
  platform::ComPtr<IRovaRawVideoBuffer> raw;
  ASSERT_EQ(frame.As(raw), S_OK);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  // pitch is the distance between rows in bytes and need not equal width x 4. Within a pixel,
  // index 0 is blue and index 3 is alpha.
  auto at = [&](int x, int y) { return pixels + y * pitch + x * 4; };
  // The veil, doubled in size; the scaler's filter may round by one.
  EXPECT_NEAR(at(10, 10)[3], 0xC0, 1);
  EXPECT_EQ(at(10, 10)[0], 0);
  EXPECT_EQ(at(160, 90)[3], 0);  // the hole
  EXPECT_NEAR(at(300, 170)[3], 0xC0, 1);
  raw->Unlock();

  // A layer without area has nothing to scale, so the call must fail and leave the output pointer
  // null.
  const auto empty = MakeLayer(CAnnotationLayer::kStrokesLayer, QRect(0, 0, 0, 0), preview);
  platform::ComPtr<IRovaVideoFrame> none;
  EXPECT_EQ(empty->RenderToFrame(format.Get(), none.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_FALSE(none);
}

}  // namespace
