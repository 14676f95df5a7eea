/*
 * Opens the waiting dialog over a plain window, once as an ordinary window and once kept on top,
 * and checks its position, text, colours and flags. Both passes expect the same look; only the
 * stay-on-top flag differs.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "YolFileBrowser/dialogs/CDlgWaiting.h"
#include "support/Screenshot.h"

namespace {

const QColor kDarkGrey(67, 67, 67);

}  // namespace

TEST(WaitingDialog, StandsInTheMiddleOfTheWindowItWaitsOverWithWhiteTextOnTheCallersColour) {
  for (const bool topmost : {false, true}) {
    SCOPED_TRACE(topmost);
    QWidget window;
    window.setGeometry(200, 150, 900, 600);
    window.show();
    // The positions mapped to the screen below are only dependable once the window is really
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CDlgWaiting waiting(&window, L"Loading preset information. Please wait a moment.", kDarkGrey, topmost);
    waiting.show();
    waiting.repaint();

    EXPECT_EQ(waiting.objectName(), QStringLiteral("638"));
    EXPECT_FALSE(waiting.isModal());
    ASSERT_EQ(waiting.findChild<QLabel*>(QStringLiteral("1178")), waiting.Message());
    EXPECT_EQ(waiting.Message()->text(), QStringLiteral("Loading preset information. Please wait a moment."));
    EXPECT_EQ(waiting.windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
    const QPoint windowCentre = window.mapToGlobal(window.rect().center());
    const QPoint waitingCentre = waiting.mapToGlobal(waiting.rect().center());
    // Centres are whole pixels, so an odd difference in size can shift each axis by one; 2 allows
    // for both.
    EXPECT_LE((windowCentre - waitingCentre).manhattanLength(), 2) << "centred on the client area";
    // The label is checked as well as the dialog, as each widget has a palette of its own.
    for (QWidget* part : {static_cast<QWidget*>(&waiting), static_cast<QWidget*>(waiting.Message())}) {
      EXPECT_EQ(part->palette().color(QPalette::Window), kDarkGrey);
      EXPECT_EQ(part->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    EXPECT_TRUE(waiting.autoFillBackground());
    EXPECT_EQ(CutControls(waiting), std::vector<std::string>{});
    SaveScreenshot(waiting, topmost ? "topmost" : "plain");
  }
}
