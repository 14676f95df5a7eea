// The picture-strip menu button: its size from both strips, its drawing in
// each state, and which presses send its command and which open its menu.

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "JovFilePlayer/frame/controls/CBmpMenuButton.h"
#include "TestStrips.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"

namespace {

class CBmpMenuButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->dpiOverride = platform::ui::DpiScale{1.5f, 1.5f};
    parent_.resize(200, 100);
    button_ = new CBmpMenuButton(kTestStripModule, &parent_);
    ASSERT_EQ(button_->LoadImageStrips(kFlatStateStrip, kFlatArrowStrip), S_OK);
    button_->move(10, 10);
    menu_.addAction(QStringLiteral("First"));
    button_->SetMenu(&menu_);
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  }
  void TearDown() override { menu_.hide(); }
  QColor ShownAt(int x) const {
    const QImage picture = button_->grab().toImage();
    return picture.pixelColor(x, picture.height() / 2);
  }
  QPoint OnFace() const { return {5, button_->height() / 2}; }
  QPoint OnArrow() const { return {button_->width() - 2, button_->height() / 2}; }

  ScopedServices services_;
  QWidget parent_;
  QMenu menu_;
  CBmpMenuButton* button_ = nullptr;
};

TEST_F(CBmpMenuButtonTest, TheButtonHoldsTheFaceAndTheArrowSideBySide) {
  // 48 x 48 face and 16 x 48 arrow states, shown at half size times 1.5.
  EXPECT_EQ(button_->size(), QSize(36 + 12, 36));
  EXPECT_EQ(button_->ArrowZoneWidth(), 12);
  EXPECT_EQ(ShownAt(18), FlatStateColour(CBmpButton::kNormal));
  EXPECT_EQ(ShownAt(42), FlatArrowColour(CBmpButton::kNormal));
  SaveScreenshot(*button_, "normal");
  button_->setEnabled(false);
  EXPECT_EQ(ShownAt(18), FlatStateColour(CBmpButton::kDisabled));
  EXPECT_EQ(ShownAt(42), FlatArrowColour(CBmpButton::kDisabled));
  SaveScreenshot(*button_, "disabled");
}

TEST_F(CBmpMenuButtonTest, AMissingStripLeavesTheButtonAsItWas) {
  const QSize size = button_->size();
  EXPECT_EQ(button_->LoadImageStrips(kFlatStateStrip, 9999), E_FAIL);
  EXPECT_EQ(button_->LoadImageStrips(9999, kFlatArrowStrip), E_FAIL);
  EXPECT_EQ(button_->size(), size);
  EXPECT_EQ(ShownAt(42), FlatArrowColour(CBmpButton::kNormal));
}

TEST_F(CBmpMenuButtonTest, InSplitModeTheFaceSendsItsCommandAndTheArrowOpensTheMenu) {
  button_->SetDefaultClick(true);
  QSignalSpy clicked(button_, &QAbstractButton::clicked);
  QTest::mouseClick(button_, Qt::LeftButton, Qt::NoModifier, OnFace());
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(menu_.isVisible());
  EXPECT_FALSE(button_->IsMenuShown());

  QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, OnArrow());
  EXPECT_TRUE(menu_.isVisible());
  EXPECT_TRUE(button_->IsMenuShown());
  EXPECT_EQ(button_->CurrentState(), CBmpButton::kPressed) << "pressed while the menu shows";
  EXPECT_EQ(ShownAt(42), FlatArrowColour(CBmpButton::kPressed));
  SaveScreenshot(*button_, "menu");
  menu_.hide();
  EXPECT_FALSE(button_->IsMenuShown());
  EXPECT_EQ(button_->CurrentState(), CBmpButton::kNormal);
  EXPECT_EQ(clicked.count(), 1) << "the arrow sends no command";
}

TEST_F(CBmpMenuButtonTest, OutsideSplitModeEveryPressOpensTheMenu) {
  QSignalSpy clicked(button_, &QAbstractButton::clicked);
  QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, OnFace());
  EXPECT_TRUE(menu_.isVisible());
  menu_.hide();
  EXPECT_EQ(clicked.count(), 0);
}

}  // namespace
