// The level meter on test players: what its bars show (probed on grab()),
// its "CheckLevelThread" bound and rebound, and the worker joined before
// the player changes and before the window goes.

#include "JovFilePlayer/preview/levelmeter/CAudioLevelMeterWnd.h"

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "../../support/WindowTestPlayer.h"
#include "platform/ui/MessageBridge.h"
#include "support/Screenshot.h"
#include "support/StressRounds.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

const QRgb kBackground = qRgb(0x2E, 0x2E, 0x2E);

// Waits until the meter's table holds the levels the player reports.
bool WaitForLevels(CAudioLevelMeterWnd& meter, double left, double right) {
  return QTest::qWaitFor(
      [&] {
        const auto levels = meter.Levels();
        return levels[0].level == left && levels[1].level == right;
      },
      kWaitCapMs);
}

// The first row from the top of column x that is not the background; the
// height when there is none.
int FirstPaintedRow(const QImage& picture, int x) {
  for (int y = 0; y < picture.height(); ++y)
    if (picture.pixel(x, y) != kBackground) return y;
  return picture.height();
}

class CAudioLevelMeterWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    meter_.resize(40, 208);
    meter_.show();
  }

  CAudioLevelMeterWnd meter_{nullptr};
  ComPtr<WindowTestPlayer> player_ = WindowTestPlayer::Create();
};

TEST_F(CAudioLevelMeterWndTest, WithoutAPlayerBothBarsAreEmpty) {
  EXPECT_FALSE(meter_.IsWorkerRunning());
  const QImage picture = meter_.grab().toImage();
  EXPECT_EQ(FirstPaintedRow(picture, 12), picture.height());
  EXPECT_EQ(FirstPaintedRow(picture, 28), picture.height());
}

TEST_F(CAudioLevelMeterWndTest, MinusThirtyFillsHalfTheBarAndSixAboveZeroFillsItExactly) {
  player_->levels[0] = -30.0;
  player_->levels[1] = 6.0;
  player_->peaks[0] = -30.0;
  player_->peaks[1] = 6.0;
  meter_.SetPlayer(player_.Get());
  ASSERT_TRUE(WaitForLevels(meter_, -30.0, 6.0));
  const QImage picture = meter_.grab().toImage();
  SaveScreenshot(meter_);
  // Usable height 200 from y = 8: half is 100 rows, all of it 200.
  EXPECT_EQ(FirstPaintedRow(picture, 12), 108);
  EXPECT_EQ(FirstPaintedRow(picture, 28), 8) << "no row above the strip";
  EXPECT_EQ(picture.pixel(28, 7), kBackground);
  // The left bar shows the green lower half of the scale, the right one red at its top.
  EXPECT_EQ(picture.pixel(12, 150), qRgb(98, 222, 89));
  EXPECT_EQ(picture.pixel(28, 9), qRgb(241, 82, 51));
  EXPECT_EQ(picture.pixel(12, 207), qRgb(98, 222, 89));
  EXPECT_EQ(picture.pixel(4, 150), kBackground) << "the margin";
}

TEST_F(CAudioLevelMeterWndTest, RebindingStopsTheOldWorkerBeforeTheNewOneReads) {
  ComPtr<WindowTestPlayer> next = WindowTestPlayer::Create();
  next->levels[0] = -6.0;
  meter_.SetPlayer(player_.Get());
  EXPECT_TRUE(QTest::qWaitFor([&] { return player_->levelReads.load() > 0; }, kWaitCapMs));
  meter_.SetPlayer(next.Get());
  const int reads = player_->levelReads.load();
  ASSERT_TRUE(WaitForLevels(meter_, -6.0, -10000000.0));
  EXPECT_EQ(player_->levelReads.load(), reads) << "the old worker ended in SetPlayer";
  meter_.SetPlayer(nullptr);
  EXPECT_FALSE(meter_.IsWorkerRunning());
  const int nextReads = next->levelReads.load();
  QTest::qWait(60);
  EXPECT_EQ(next->levelReads.load(), nextReads);
}

TEST_F(CAudioLevelMeterWndTest, DestroyingTheWindowEndsItsWorkerAndDropsWhatItPosted) {
  HWND handle = nullptr;
  {
    CAudioLevelMeterWnd meter(nullptr);
    handle = platform::ui::HandleOf(&meter);
    meter.SetPlayer(player_.Get());
    while (player_->levelReads.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const int reads = player_->levelReads.load();
  QTest::qWait(80);
  EXPECT_EQ(player_->levelReads.load(), reads);
  EXPECT_FALSE(platform::ui::PostMessage(handle, CAudioLevelMeterWnd::kLevelsReadMessage, 0, 0));
}

TEST_F(CAudioLevelMeterWndTest, FiveHundredRebindsWhileItPaintsLeaveNoWorkerBehind) {
  ComPtr<WindowTestPlayer> players[2] = {WindowTestPlayer::Create(), WindowTestPlayer::Create()};
  players[0]->levels[0] = -20.0;
  players[1]->levels[0] = -40.0;
  const int rounds = StressRounds(500);
  for (int round = 0; round < rounds; ++round) {
    WindowTestPlayer& bound = *players[round % 2];
    meter_.SetPlayer(&bound);
    if (round % 25 == 0) {
      // Now and then the worker gets to read, however slow the machine.
      const int before = bound.levelReads.load();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (bound.levelReads.load() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    meter_.repaint();
  }
  meter_.SetPlayer(nullptr);
  const int reads = players[0]->levelReads.load() + players[1]->levelReads.load();
  EXPECT_GT(reads, 0);
  QTest::qWait(60);
  EXPECT_EQ(players[0]->levelReads.load() + players[1]->levelReads.load(), reads);
}

}  // namespace
