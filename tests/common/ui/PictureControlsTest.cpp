// PNG pictures from the Qt resources and the picture-strip button, over the
// still viewer's button strips and the flat test strips.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "TestStrips.h"
#include "common/ui/CBmpButton.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "common/ui/PngResource.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// Also the folder of the pictures in the Qt resources, as the path to 3008.png below shows.
constexpr wchar_t kModule[] = L"JovStillViewer";

TEST(PngResourceTest, ColoursOfTranslucentPixelsAreScaledByTheirAlpha) {
  std::shared_ptr<QImage> image;
  ASSERT_EQ(LoadPngResourceAsImage(kModule, 3008, image), S_OK);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
  // Loaded straight from the resource with unscaled colours, so the expected values are worked out
  // independently of the function under test.
  const QImage straight =
      QImage(QStringLiteral(":/JovStillViewer/png/3008.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image->size(), straight.size());
  int translucent = 0;
  for (int y = 0; y < straight.height(); ++y) {
    for (int x = 0; x < straight.width(); ++x) {
      const QRgb source = straight.pixel(x, y);
      const unsigned alpha = static_cast<unsigned>(qAlpha(source));
      // With alpha 128 a value of 200 gives (200 * 128 + 128) >> 8 = 100. Opaque pixels are left
      // out because the formula would darken them: (255 * 255 + 128) >> 8 is 254.
      auto scaled = [alpha](int value) {
        return alpha == 255 ? value : static_cast<int>((static_cast<unsigned>(value) * alpha + 128) >> 8);
      };
      // The stored value is read from the scan line because QImage::pixel() would divide the alpha
      // out again and hide the rounding.
      const QRgb stored = reinterpret_cast<const QRgb*>(image->constScanLine(y))[x];
      ASSERT_EQ(stored, qRgba(scaled(qRed(source)), scaled(qGreen(source)), scaled(qBlue(source)), qAlpha(source)))
          << x << "," << y;
      // Counts the pixels that really exercise the scaling; a picture with only opaque and empty
      // pixels would pass the loop without testing it.
      if (alpha != 255 && alpha != 0) ++translucent;
    }
  }
  EXPECT_GT(translucent, 0) << "the strip's rounded corners are translucent";
}

TEST(PngResourceTest, TheImageIsPremultipliedAndTheBitmapKeepsThePixelsAsStored) {
  // In the image column no colour exceeds its alpha, as premultiplied pixels require: red 64 at
  // alpha 64 stands for full red. The bitmap column keeps the stored colours unscaled.
  const struct {
    QRgb image;
    QRgb bitmap;
  } expected[] = {
      {qRgba(128, 128, 128, 128), kTranslucentRow[0]},
      {qRgba(10, 20, 30, 255), kTranslucentRow[1]},
      {qRgba(0, 0, 0, 0), qRgba(qRed(kTranslucentRow[2]), qGreen(kTranslucentRow[2]), qBlue(kTranslucentRow[2]), 0)},
      {qRgba(64, 0, 0, 64), kTranslucentRow[3]},
  };
  std::shared_ptr<QImage> image;
  std::shared_ptr<QImage> bitmap;
  ASSERT_EQ(LoadPngResourceAsImage(kTestStripModule, kTranslucentPixels, image), S_OK);
  ASSERT_EQ(LoadPngResourceAsBitmap(kTestStripModule, kTranslucentPixels, bitmap), S_OK);
  EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(bitmap->format(), QImage::Format_ARGB32);
  // These stop the test before the loop, which uses x as an index into expected.
  ASSERT_EQ(image->width(), static_cast<int>(std::size(expected)));
  ASSERT_EQ(bitmap->width(), static_cast<int>(std::size(expected)));
  for (int x = 0; x < image->width(); ++x) {
    EXPECT_EQ(reinterpret_cast<const QRgb*>(image->constScanLine(0))[x], expected[x].image) << x;
    const QRgb stored = reinterpret_cast<const QRgb*>(bitmap->constScanLine(0))[x];
    // A fully transparent pixel may be stored with any colour.
    if (qAlpha(expected[x].bitmap) == 0)
      EXPECT_EQ(qAlpha(stored), 0) << x;
    else
      EXPECT_EQ(stored, expected[x].bitmap) << x;
  }
}

TEST(PngResourceTest, AMissingResourceFailsWithAnEmptyPicture) {
  // Starts with a real picture so that the null check proves the failing call cleared the pointer.
  auto image = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
  EXPECT_EQ(LoadPngResourceAsImage(kModule, 9999, image), E_FAIL);
  EXPECT_FALSE(image);
  EXPECT_EQ(LoadPngResourceAsImage(L"NoSuchLibrary", 3008, image), E_FAIL);
  auto bitmap = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
  EXPECT_EQ(LoadPngResourceAsBitmap(kTestStripModule, 9999, bitmap), E_FAIL);
  EXPECT_FALSE(bitmap);
}

TEST(BmpButtonTest, OneStateIsShownAtHalfSizeTimesTheDpiScale) {
  // One state measures 24 x 24 at scale 1, half its 48 pixels in the strip. The other rows follow
  // from that: 24 * 1.5 = 36 and 24 * 1.25 = 30.
  const struct {
    float scale;
    QSize size;
  } cases[] = {{1.0f, {24, 24}}, {1.5f, {36, 36}}, {1.25f, {30, 30}}};
  for (const auto& c : cases) {
    ScopedServices services;
    services->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    QWidget parent;
    CBmpButton button(kTestStripModule, &parent);
    // An unrelated size, so that the one checked below must have been set by the load.
    button.resize(5, 5);
    EXPECT_EQ(button.LoadImageStrip(kFlatStateStrip), S_OK);
    EXPECT_EQ(button.size(), c.size) << c.scale;
    EXPECT_EQ(button.LoadImageStrip(9999), E_FAIL);
    EXPECT_EQ(button.size(), c.size) << "a failed load leaves the button";
  }
}

// Shows a real button at scale 1.5 and drives it with Qt test events. The cursor position comes
// from cursor_, so the hover check does not depend on where the machine's pointer is.
class BmpButtonDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->dpiOverride = platform::ui::DpiScale{1.5f, 1.5f};
    parent_.resize(200, 100);
    // The parent widget owns and deletes the button, so the raw pointer is not deleted here.
    button_ = new CBmpButton(kTestStripModule, &parent_);
    ASSERT_EQ(button_->LoadImageStrip(kFlatStateStrip), S_OK);
    button_->move(10, 10);
    button_->SetCursorSource([this] { return cursor_; });
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  }
  // The colour at the middle of what the button shows.
  QColor Shown() const {
    const QImage picture = button_->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
  }
  // Qt drops a move to where the pointer already is, so it moves twice.
  void Hover() {
    QTest::mouseMove(button_, QPoint(4, 4));
    // Set before the second move so that the hover check, should it run right after, already finds
    // the cursor on the button.
    cursor_ = button_->mapToGlobal(QPoint(6, 6));
    QTest::mouseMove(button_, QPoint(6, 6));
  }

  ScopedServices services_;
  QWidget parent_;
  CBmpButton* button_ = nullptr;
  QPoint cursor_;
};

TEST_F(BmpButtonDrawingTest, EachStateShowsItsQuarterOfTheStripAndDisabledWinsOverHover) {
  EXPECT_EQ(Shown(), FlatStateColour(CBmpButton::kNormal));
  SaveScreenshot(*button_, "normal");
  button_->setDown(true);
  EXPECT_EQ(Shown(), FlatStateColour(CBmpButton::kPressed));
  SaveScreenshot(*button_, "pressed");
  button_->setDown(false);
  Hover();
  ASSERT_TRUE(button_->IsHovering());
  EXPECT_EQ(Shown(), FlatStateColour(CBmpButton::kHover));
  SaveScreenshot(*button_, "hover");
  // The pointer has not moved since Hover, so pressed and hover hold together here, and disabled
  // meets hover a few lines on.
  button_->setDown(true);
  EXPECT_EQ(Shown(), FlatStateColour(CBmpButton::kPressed)) << "pressed wins over hover";
  button_->setDown(false);
  button_->setEnabled(false);
  EXPECT_EQ(Shown(), FlatStateColour(CBmpButton::kDisabled));
  SaveScreenshot(*button_, "disabled");
  const QImage picture = button_->grab().toImage();
  EXPECT_EQ(picture.size(), QSize(36, 36));
  // The opposite corners, 0 and 35 of a 36-pixel picture, would show a neighbouring state if the
  // quarter were cut at the wrong offset.
  EXPECT_EQ(picture.pixelColor(0, 0), FlatStateColour(CBmpButton::kDisabled)) << "the whole button is one state";
  EXPECT_EQ(picture.pixelColor(35, 35), FlatStateColour(CBmpButton::kDisabled));
}

TEST_F(BmpButtonDrawingTest, HoverEndsAtTheFirstCheckAfterTheCursorLeft) {
  Hover();
  ASSERT_TRUE(button_->IsHovering());
  // The check keeps the hover while the cursor stays on the button.
  QTest::qWait(2 * static_cast<int>(CBmpButton::kHoverCheckMs) + 50);
  EXPECT_TRUE(button_->IsHovering());
  // Only the reported position changes and no mouse event is sent, so the periodic check alone can
  // notice that the cursor left. The point lies well outside the button, which covers 10 to 45 in
  // both directions.
  cursor_ = parent_.mapToGlobal(QPoint(150, 80));
  QElapsedTimer left;
  left.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !button_->IsHovering(); }, kWaitCapMs));
  // One check period, with room for a loaded machine but not for a second period.
  EXPECT_LT(left.elapsed(), static_cast<qint64>(2 * CBmpButton::kHoverCheckMs));
  EXPECT_EQ(Shown(), FlatStateColour(CBmpButton::kNormal));
}

TEST(BmpButtonTest, WithoutAStripNothingIsDrawn) {
  QWidget parent;
  parent.resize(60, 60);
  auto* button = new CBmpButton(kTestStripModule, &parent);
  EXPECT_EQ(button->LoadImageStrip(9999), E_FAIL);
  // A failed load sets no size, so the button gets one here; otherwise the sampled point (15, 15)
  // might not lie under it.
  button->resize(30, 30);
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, QColor(1, 2, 3));
  parent.setPalette(palette);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  const QImage shown = parent.grab().toImage();
  EXPECT_EQ(shown.pixelColor(15, 15), QColor(1, 2, 3)) << "the parent shows through";
}

TEST(DarkSliderTest, PaintsNoBackgroundOfItsOwn) {
  QWidget parent;
  CDarkSliderCtrl slider(&parent);
  EXPECT_FALSE(slider.autoFillBackground());
  // With this attribute Qt does not fill the widget before its paint event, so what lies behind
  // the slider stays visible.
  EXPECT_TRUE(slider.testAttribute(Qt::WA_NoSystemBackground));
  EXPECT_EQ(slider.orientation(), Qt::Horizontal);
}

}  // namespace
