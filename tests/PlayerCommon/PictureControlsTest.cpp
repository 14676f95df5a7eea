// PNG pictures from the Qt resources and the picture-strip button, over the
// still viewer's button strips.

#include <gtest/gtest.h>

#include <QImageReader>
#include <QTest>

#include "common/CBmpButton.h"
#include "common/CDarkSliderCtrl.h"
#include "common/PngResource.h"
#include "support/ScopedServices.h"

namespace {

constexpr wchar_t kModule[] = L"JovStillViewer";

TEST(PngResourceTest, ColoursOfTranslucentPixelsAreScaledByTheirAlpha) {
  std::shared_ptr<QImage> image;
  ASSERT_EQ(LoadPngResourceAsImage(kModule, 3008, image), S_OK);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
  // The same picture read directly through Qt with its colours unscaled, as the reference for the
  // pixels checked below.
  const QImage straight =
      QImage(QStringLiteral(":/JovStillViewer/png/3008.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image->size(), straight.size());
  int translucent = 0;
  for (int y = 0; y < straight.height(); ++y) {
    for (int x = 0; x < straight.width(); ++x) {
      const QRgb source = straight.pixel(x, y);
      const unsigned alpha = static_cast<unsigned>(qAlpha(source));
      // A value of 200 at alpha 128 gives (25600 + 128) >> 8 = 100. Opaque pixels are passed
      // through because the same formula would turn 255 into 254.
      auto scaled = [alpha](int value) {
        return alpha == 255 ? value : static_cast<int>((static_cast<unsigned>(value) * alpha + 128) >> 8);
      };
      // Read from the scan line, so the stored bytes themselves are compared.
      const QRgb stored = reinterpret_cast<const QRgb*>(image->constScanLine(y))[x];
      ASSERT_EQ(stored, qRgba(scaled(qRed(source)), scaled(qGreen(source)), scaled(qBlue(source)), qAlpha(source)))
          << x << "," << y;
      // Without a partly transparent pixel the comparison would prove nothing about the scaling,
      // so the test insists on at least one.
      if (alpha != 255 && alpha != 0) ++translucent;
    }
  }
  EXPECT_GT(translucent, 0) << "the strip's rounded corners are translucent";
}

TEST(PngResourceTest, AMissingResourceFailsWithAnEmptyImage) {
  // Starts out holding a picture, to show that a failed load clears the pointer and does not leave
  // the old image in it.
  auto image = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
  EXPECT_EQ(LoadPngResourceAsImage(kModule, 9999, image), E_FAIL);
  EXPECT_FALSE(image);
  EXPECT_EQ(LoadPngResourceAsImage(L"NoSuchLibrary", 3008, image), E_FAIL);
}

TEST(BmpButtonTest, OneStateIsShownAtHalfSizeTimesTheDpiScale) {
  const struct {
    float scale;
    QSize size;
  } cases[] = {{1.0f, {24, 24}}, {1.5f, {36, 36}}};
  for (const auto& c : cases) {
    ScopedServices services;
    // Set before the button exists. The services last for one pass, so each scale starts afresh.
    services->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    QWidget parent;
    CBmpButton button(kModule, &parent);
    // A size no case expects, so the right size can only come from loading the strip. At scale 1.5
    // it is 24 * 1.5 = 36.
    button.resize(5, 5);
    EXPECT_EQ(button.LoadImageStrip(3004), S_OK);
    EXPECT_EQ(button.size(), c.size) << c.scale;
    EXPECT_EQ(button.LoadImageStrip(9999), E_FAIL);
    EXPECT_EQ(button.size(), c.size) << "a failed load leaves the button";
  }
}

TEST(BmpButtonTest, DisabledWinsOverPressedAndHoverWhichEndsWhenTheCursorLeaves) {
  QWidget parent;
  parent.resize(200, 100);
  CBmpButton button(kModule, &parent);
  button.LoadImageStrip(3004);
  QPoint cursor = parent.mapToGlobal(QPoint(5, 5));
  // The button asks this function where the cursor is, and it reads the variable anew on each
  // call, so the test moves the cursor by assigning to it.
  button.SetCursorSource([&cursor] { return cursor; });
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  EXPECT_EQ(button.CurrentState(), CBmpButton::kNormal);
  QTest::mouseMove(&button, QPoint(5, 5));
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(button.CurrentState(), CBmpButton::kHover);
  // The cursor stays over the button through the next steps, so each state has to win over hover.
  button.setDown(true);
  EXPECT_EQ(button.CurrentState(), CBmpButton::kPressed);
  button.setEnabled(false);
  EXPECT_EQ(button.CurrentState(), CBmpButton::kDisabled);
  button.setEnabled(true);
  button.setDown(false);
  cursor = parent.mapToGlobal(QPoint(150, 80));
  // No leave event is sent; the button has to notice through its cursor source that the cursor is
  // gone, so the test waits up to a second.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !button.IsHovering(); }, 1000));
  EXPECT_EQ(button.CurrentState(), CBmpButton::kNormal);
}

TEST(DarkSliderTest, PaintsNoBackgroundOfItsOwn) {
  QWidget parent;
  CDarkSliderCtrl slider(&parent);
  EXPECT_FALSE(slider.autoFillBackground());
  EXPECT_TRUE(slider.testAttribute(Qt::WA_NoSystemBackground));
  EXPECT_EQ(slider.orientation(), Qt::Horizontal);
}

}  // namespace
