/*
 * Compares ScreenMonitors with the screens Qt reports, and checks that CollectMonitors turns a
 * failing source into an empty list.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

#include "ScopedVariable.h"
#include "YolFileBrowser/settings/MonitorList.h"

namespace {

TEST(MonitorListTest, ScreensOfTheGuiApplicationInItsOrder) {
  // Has to run before the application below exists.
  EXPECT_TRUE(ScreenMonitors().empty()) << "without a GUI application";

  // Qt chooses its platform plugin while constructing QGuiApplication, so the variable must be set
  // first; offscreen needs no display.
  const ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "YolFileBrowserTests";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  const MonitorList monitors = ScreenMonitors();
  const auto screens = QGuiApplication::screens();
  ASSERT_EQ(monitors.size(), static_cast<size_t>(screens.size()));
  ASSERT_FALSE(monitors.empty());
  for (qsizetype i = 0; i < screens.size(); ++i) {
    const QRect geometry = screens[i]->geometry();
    const MonitorArea& monitor = monitors[static_cast<size_t>(i)];
    // Windows rectangles end just outside, Qt's on their last pixel.
    EXPECT_EQ(monitor.monitor, (RECT{geometry.left(), geometry.top(), geometry.right() + 1, geometry.bottom() + 1}));
    EXPECT_EQ(monitor.flags, screens[i] == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0u);
    // The top left corner of each work area must itself count as lying on it.
    EXPECT_TRUE(LiesOnWorkArea(monitors, POINT{monitor.work.left, monitor.work.top}));
  }
}

TEST(MonitorListTest, AFailingSourceGivesNoMonitors) {
  EXPECT_TRUE(CollectMonitors([]() -> MonitorList { throw std::runtime_error("no display"); }).empty());
  // A default-constructed source is handled like one that throws.
  EXPECT_TRUE(CollectMonitors(MonitorSource()).empty());
}

}  // namespace
