// The player's About box at three scales, with and without the
// double-resolution picture and with an empty legal line, and what it shows
// for a product whose picture is not beside the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "JovFilePlayer/dialogs/about/CDlgAbout.h"
#include "common/ui/ProductBuildInfo.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

// Each case builds its pictures and texts in memory, makes the dialog under a chosen scale and
// compares its layout with sizes worked out here. The dialog is not shown, because the layout is
// already complete after construction. The cases cross the scale with the double picture and leave
// the legal line out twice.
TEST(PlayerAbout, LaysOutForEachScaleWithTheDoublePictureAboveOneHundredPercent) {
  const struct {
    float scale;
    bool withDouble;
    bool withLegal;
  } cases[] = {
      {1.0F, false, true}, {1.0F, true, true}, {1.5F, false, true}, {1.5F, true, true},
      {2.0F, false, true}, {2.0F, true, true}, {2.0F, true, false}, {1.0F, false, false},
  };
  for (const auto& c : cases) {
    ScopedServices services;
    // Has to be set before the dialog is made, since the constructor computes the layout.
    services->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    AboutContent content;
    content.picture = QImage(300, 200, QImage::Format_RGB32);
    content.picture.fill(Qt::darkBlue);
    if (c.withDouble) {
      // Deliberately not twice 300 x 200, so the resulting size tells which picture was used: at
      // 1.5 the double one gives 480 x 315 and the single one 450 x 300.
      content.picture200 = QImage(640, 420, QImage::Format_RGB32);
      content.picture200.fill(Qt::darkGreen);
    }
    content.versionText = L"Player version 1.0.0.0";
    content.legalText = c.withLegal ? L"Copyright (C) someone" : L"";
    CDlgAbout dialog(content, nullptr);
    const std::string shown = "scale " + std::to_string(c.scale) + (c.withDouble ? ", double" : "") +
                              (c.withLegal ? ", legal" : ", no legal");
    const SplashLayout& layout = dialog.Layout();
    const bool useDouble = c.withDouble && c.scale > 1.0F;
    EXPECT_EQ(layout.use200, useDouble) << shown;
    const QSize expected = useDouble
                               ? QSize(static_cast<int>(640 * c.scale * 0.5F), static_cast<int>(420 * c.scale * 0.5F))
                               : QSize(static_cast<int>(300 * c.scale), static_cast<int>(200 * c.scale));
    EXPECT_EQ(layout.pictureArea, expected) << shown;
    const int margin = static_cast<int>(12 * c.scale);
    EXPECT_EQ(layout.versionRow.top(), expected.height() + margin) << shown;
    EXPECT_EQ(layout.versionRow.left(), margin) << shown;
    EXPECT_EQ(layout.legalRow.isNull(), !c.withLegal) << shown;
    // Controls carry their numeric id, written in decimal, as object name.
    const QPushButton* ok = dialog.findChild<QPushButton*>(QString::number(IDOK));
    ASSERT_NE(ok, nullptr);
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge;
    // bottom() below works the same way.
    EXPECT_EQ(ok->geometry().right() + 1, expected.width() - margin) << shown;
    const int lines = c.withLegal ? 2 : 1;
    const int lineHeight = layout.versionRow.height();
    // Each text line takes one and a half line heights in whole numbers: a height of 15 gives 22
    // per line, 44 for two. The button ends level with the last line.
    const int finalTop = expected.height() + margin + lines * (3 * lineHeight / 2);
    EXPECT_EQ(ok->geometry().bottom() + 1, finalTop) << shown;
    EXPECT_EQ(dialog.size(), QSize(expected.width(), finalTop + margin)) << shown;
    if (c.scale == 1.5F && c.withDouble) SaveScreenshot(dialog);
  }
}

// The folder is new and empty, so no picture file can be found and the built-in one of 480 x 270
// is used, with no double version.
TEST(PlayerAbout, WithoutThePictureBesideTheProgramItShowsItsOwnAndTheBuildsLines) {
  TemporaryFolder folder;
  auto product = FakeProduct::Create(platform::WideFromPath(folder.Path()));
  const AboutContent content = LoadAboutContent(product.Get());
  EXPECT_EQ(content.picture.size(), QSize(480, 270));
  EXPECT_TRUE(content.picture200.isNull());
  EXPECT_EQ(content.legalText, kLegalCopyright);
  // Only the end is compared, which leaves the product name in front of it open.
  EXPECT_TRUE(content.versionText.ends_with(std::wstring(L" version ") + kProductVersion));
}

}  // namespace
