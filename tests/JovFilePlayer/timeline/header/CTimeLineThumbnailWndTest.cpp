// The hover pop-up and its worker on test players: a burst of requests
// renders the newest, the same frame again wakes nothing, the sizes follow
// the setting and the DPI scale, and the worker is joined before the player
// changes or the window goes, so no late picture shows and nothing reaches
// a window that is gone.

#include "JovFilePlayer/timeline/header/CTimeLineThumbnailWnd.h"

#include <gtest/gtest.h>

#include <QTest>

#include "../../support/WindowTestPlayer.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

TIME_CODE CodeOf(INT frame) { return TIME_CODE{0, 30, 0, 0, frame / 30, frame % 30}; }

// The red of the picture's centre, where no letterbox bar lies.
int CentreRed(const QImage& picture) { return qRed(picture.pixel(picture.width() / 2, picture.height() / 2)); }

class CTimeLineThumbnailWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(settings_->SetTimelineThumbnailType(2), S_OK);
    ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
    player_->colourByFrame = true;
  }
  // Waits until the window shows a picture from frame.
  static bool WaitForPicture(CTimeLineThumbnailWnd& window, INT frame) {
    return QTest::qWaitFor(
        [&] {
          const std::shared_ptr<const QImage> picture = window.Picture();
          return picture && CentreRed(*picture) == (frame * 16 & 0xFF);
        },
        kWaitCapMs);
  }

  ScopedServices services_;
  TemporaryFolder data_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<WindowTestPlayer> player_ = WindowTestPlayer::Create();
};

TEST_F(CTimeLineThumbnailWndTest, ABurstOfTenRequestsRendersAtMostTwoFramesAndShowsTheLast) {
  CTimeLineThumbnailWnd window(settings_.Get(), player_.Get());
  player_->pictureMilliseconds = 100;
  for (INT frame = 1; frame <= 10; ++frame) window.ShowAt(QPoint(400, 300), 0, frame, CodeOf(frame));
  ASSERT_TRUE(WaitForPicture(window, 10));
  const std::vector<INT> made = player_->FramesMade();
  EXPECT_LE(made.size(), 2U);
  EXPECT_EQ(made.back(), 10);
  EXPECT_EQ(window.TimeCodeText(), QStringLiteral("00:00:00;10"));
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isActiveWindow()) << "the pop-up never takes the focus";
  SaveScreenshot(window);
}

TEST_F(CTimeLineThumbnailWndTest, TheSameFrameAgainWakesNothingUntilTheSeekBarForgetsIt) {
  CTimeLineThumbnailWnd window(settings_.Get(), player_.Get());
  window.ShowAt(QPoint(400, 300), 1, 5, CodeOf(5));
  ASSERT_TRUE(WaitForPicture(window, 5));
  window.ShowAt(QPoint(410, 300), 1, 5, CodeOf(5));
  QTest::qWait(50);
  EXPECT_EQ(player_->picturesMade.load(), 1);

  window.ClearPendingFrame();
  window.ShowAt(QPoint(410, 300), 1, 5, CodeOf(5));
  EXPECT_TRUE(QTest::qWaitFor([this] { return player_->picturesMade.load() >= 2; }, kWaitCapMs));
  EXPECT_EQ(player_->picturesMade.load(), 2);
}

TEST_F(CTimeLineThumbnailWndTest, APictureThePlayerCannotMakeLeavesThePreviousOne) {
  CTimeLineThumbnailWnd window(settings_.Get(), player_.Get());
  window.ShowAt(QPoint(400, 300), 0, 3, CodeOf(3));
  ASSERT_TRUE(WaitForPicture(window, 3));
  window.ShowAt(QPoint(400, 300), 7, 4, CodeOf(4));  // no such track
  QTest::qWait(50);
  ASSERT_TRUE(window.Picture());
  EXPECT_EQ(CentreRed(*window.Picture()), 3 * 16);
}

TEST_F(CTimeLineThumbnailWndTest, ThePictureAndTheWindowFollowTheSettingAndTheDpiScale) {
  services_->dpiOverride = platform::ui::DpiScale{1.5f, 1.5f};
  ASSERT_EQ(settings_->SetTimelineThumbnailType(3), S_OK);
  CTimeLineThumbnailWnd window(settings_.Get(), player_.Get());
  window.ShowAt(QPoint(600, 500), 0, 2, CodeOf(2));
  ASSERT_TRUE(WaitForPicture(window, 2));
  const std::shared_ptr<const QImage> picture = window.Picture();
  EXPECT_EQ(picture->size(), QSize(480, 270));
  EXPECT_EQ(window.width(), 480 + 12);
  EXPECT_EQ(window.geometry().bottom() + 1, 500 - 6);
  EXPECT_EQ(window.geometry().center().x(), 600 - 1);
  // The scaled picture is opaque where the frame lies: the 32-bit rows carry
  // no transparent pixels onto the screen.
  EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(picture->constScanLine(135))[240]), 255);
}

TEST_F(CTimeLineThumbnailWndTest, RebindingJoinsTheWorkerSoNoPictureOfTheOldPlayerShowsAfterIt) {
  ComPtr<WindowTestPlayer> players[2] = {WindowTestPlayer::Create(), WindowTestPlayer::Create()};
  players[0]->colour = {0, 0, 200};
  players[1]->colour = {0, 0, 40};
  for (auto& player : players) player->pictureMilliseconds = 1;
  CTimeLineThumbnailWnd window(settings_.Get(), nullptr);
  EXPECT_FALSE(window.IsWorkerRunning());
  const int rounds = StressRounds(500);
  int shown = 0;
  for (int round = 0; round < rounds; ++round) {
    WindowTestPlayer& bound = *players[round % 2];
    window.SetPlayer(&bound);
    EXPECT_EQ(window.Picture(), nullptr) << "round " << round;
    for (INT frame = 0; frame < 3; ++frame) window.ShowAt(QPoint(300, 300), 0, round * 3 + frame, CodeOf(frame));
    if (round % 4 == 3) {
      // Every fourth round lets its picture show, however slow the machine,
      // so that the colour check below surely runs.
      EXPECT_TRUE(QTest::qWaitFor([&] { return window.Picture() != nullptr; }, kWaitCapMs));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 4)));
      QCoreApplication::processEvents();
    }
    if (const std::shared_ptr<const QImage> picture = window.Picture()) {
      ++shown;
      ASSERT_EQ(CentreRed(*picture), bound.colour[2]) << "round " << round;
    }
  }
  EXPECT_GE(shown, rounds / 4);
  window.SetPlayer(nullptr);
  EXPECT_FALSE(window.IsWorkerRunning());
}

TEST_F(CTimeLineThumbnailWndTest, TheWindowEndsItsWorkerAndTheBridgeDropsWhatWasPostedToIt) {
  player_->pictureMilliseconds = 20;
  HWND handle = nullptr;
  {
    auto window = std::make_unique<CTimeLineThumbnailWnd>(settings_.Get(), player_.Get());
    handle = platform::ui::HandleOf(window.get());
    for (INT frame = 0; frame < 5; ++frame) window->ShowAt(QPoint(300, 300), 0, frame, CodeOf(frame));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A repaint request waits in the queue while the window goes.
    EXPECT_TRUE(platform::ui::PostMessage(handle, CTimeLineThumbnailWnd::kPictureReadyMessage, 0, 0));
  }
  const int made = player_->picturesMade.load();
  QTest::qWait(60);
  EXPECT_EQ(player_->picturesMade.load(), made) << "the worker ended with the window";
  EXPECT_FALSE(platform::ui::IsWindow(handle));
  EXPECT_FALSE(platform::ui::PostMessage(handle, CTimeLineThumbnailWnd::kPictureReadyMessage, 0, 0));
}

}  // namespace
