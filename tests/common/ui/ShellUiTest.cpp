#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "common/ui/CenteredMessageBox.h"
#include "common/ui/ScaledUiFont.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

TEST(CenteredMessageBox, CentresOnlyOverAnOwner) {
  ScopedServices services;
  ScriptedMessageBoxes boxes;
  services->messageBoxes = &boxes;
  QWidget owner;
  // The answers are used in the order they are queued: IDNO for the confirmation, IDOK for the
  // error box.
  boxes.Answer(IDNO);
  boxes.Answer(IDOK);

  EXPECT_EQ(ShowCenteredMessageBox(platform::ui::HandleOf(&owner), L"Delete the clips?", L"Confirm",
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            IDNO);
  EXPECT_EQ(ShowCenteredMessageBox(nullptr, L"No media has been inserted", L"Error", MB_OK | MB_ICONERROR), IDOK);

  // Stops the test if a box is missing, since the lines below index both requests.
  ASSERT_EQ(boxes.Requests().size(), 2u);
  EXPECT_EQ(boxes.Requests()[0].owner, platform::ui::HandleOf(&owner));
  EXPECT_TRUE(boxes.Requests()[0].centred);
  EXPECT_EQ(boxes.Requests()[0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(boxes.Requests()[1].owner, nullptr);
  EXPECT_FALSE(boxes.Requests()[1].centred);
}

TEST(ScaledUiFont, APointSizeGivesTheSamePixelHeightAtEveryDpi) {
  ScopedServices services;
  // The height is points * 96 / 72 and leaves the scale out: 9 gives 12, 18 gives 24, and 10 gives
  // 13.33, stored as 13. GetDpiScale still reports the scale, so the font must not be multiplied
  // by it.
  const struct {
    float scale;
    int points;
    int pixels;
  } cases[] = {
      {1.0f, 9, 12}, {1.5f, 9, 12}, {1.25f, 10, 13}, {2.0f, 10, 13}, {1.0f, 18, 24}, {1.75f, 18, 24},
  };
  for (const auto& c : cases) {
    services->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    float x = 0, y = 0;
    EXPECT_EQ(GetDpiScale(nullptr, x, y), 0);
    EXPECT_EQ(y, c.scale);
    QFont font;
    ASSERT_EQ(CreateScaledUIFont(nullptr, font, c.points, 700), TRUE);
    EXPECT_EQ(font.pixelSize(), c.pixels) << c.points << " pt at scale " << c.scale;
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.family(), QApplication::font("QMenu").family());
  }
  QFont font;
  // Weight 0 falls back to normal, whereas a point size of 0 is refused with FALSE.
  EXPECT_EQ(CreateScaledUIFont(nullptr, font, 9, 0), TRUE);
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_EQ(CreateScaledUIFont(nullptr, font, 0, 400), FALSE);
}
