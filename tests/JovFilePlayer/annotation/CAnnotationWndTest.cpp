// The overlay offscreen with a scripted timeline player and a host that
// records what it is sent: its workers run only while shown, mouse strokes
// become objects, Z and Y undo and redo, Ctrl-clicks, Ctrl-wheel turns,
// double clicks and context menus reach the host, and showing, hiding and
// shutting down race the render requests and mouse moves without harm.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <thread>

#include "JovFilePlayer/annotation/CAnnotationWnd.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

// Each round renders both layers under the race detector, which makes a
// round far slower there; a tenth of the rounds still races every step.
#ifdef __SANITIZE_THREAD__
constexpr int kRaceRounds = 100;
#else
constexpr int kRaceRounds = 1000;
#endif

// Puts the overlay over an 800x600 host window whose messages are recorded. Tests switch it with
// Show(), feed it Qt events and then look at its model, its layers or the host's messages.
class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A scale of 1 makes the player's rectangles and Qt's coordinates the same numbers. It is set
    // before the windows are created.
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get());
    ASSERT_TRUE(settings_);
    host_ = std::make_unique<MessageRecorder>(hostMessages_);
    host_->setGeometry(0, 0, 800, 600);
    host_->show();
    // This preview is 320x240 at (100, 100), the geometry the tests expect of the shown overlay.
    player_->previewRect = RECT{100, 100, 420, 340};
    overlay_ =
        std::make_unique<CAnnotationWnd>(settings_.Get(), host_->Handle(), CAnnotationWnd::kFullPalette, nullptr);
    ASSERT_EQ(overlay_->Create(), S_OK);
    overlay_->SetPlayer(player_.Get());
  }
  // Stops the workers before the members they use are destroyed. The pointer is empty if a test
  // has already reset the overlay, and Shutdown() may be a second call here.
  void TearDown() override {
    if (overlay_) overlay_->Shutdown();
  }

  // SetShown states the wish and UpdateOverlay carries it out, returning 0 here. Without a player
  // it returns 1, so this helper needs the one from SetUp.
  void Show(int shown) {
    overlay_->SetShown(shown);
    EXPECT_EQ(overlay_->UpdateOverlay(), 0);
  }
  // The wait lets the mouse worker see the new position while the button is still down. The events
  // processed at the end deliver what was posted to the overlay.
  void Stroke(QPoint from, QPoint to) {
    QTest::mousePress(overlay_.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay_.get(), to);
    QTest::qWait(60);  // a few polls of the mouse worker
    QTest::mouseRelease(overlay_.get(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
  }
  // Delivers pending messages first, then empties the record, so a call returns what arrived since
  // the one before.
  std::vector<UINT> HostGot() {
    QCoreApplication::processEvents();
    std::vector<UINT> got;
    for (const RecordedMessage& m : hostMessages_) got.push_back(m.message);
    hostMessages_.clear();
    return got;
  }

  ScopedServices services_;
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  // Declared before host_, which writes into it, so that it is destroyed after the host. The
  // overlay below goes first of the three.
  std::vector<RecordedMessage> hostMessages_;
  std::unique_ptr<MessageRecorder> host_;
  std::unique_ptr<CAnnotationWnd> overlay_;
};

TEST_F(OverlayTest, WorkersRunOnlyWhileShownAndNoneAfterShutdown) {
  EXPECT_FALSE(overlay_->WorkersRunning());
  Show(1);
  EXPECT_TRUE(overlay_->WorkersRunning());
  EXPECT_EQ(overlay_->geometry(), QRect(100, 100, 320, 240));
  Show(0);
  EXPECT_FALSE(overlay_->WorkersRunning());
  EXPECT_FALSE(overlay_->Layer(CAnnotationLayer::kStrokesLayer)->isVisible());
  // Showing again after hiding must start the workers anew, so hiding may not end them for good.
  Show(1);
  EXPECT_TRUE(overlay_->WorkersRunning());
  EXPECT_EQ(overlay_->Shutdown(), 0);
  EXPECT_FALSE(overlay_->WorkersRunning());

  // An overlay that was never given a player reports 1 and starts no workers, even though it is
  // set to be shown.
  CAnnotationWnd playerless(settings_.Get(), host_->Handle(), CAnnotationWnd::kFullPalette, nullptr);
  ASSERT_EQ(playerless.Create(), S_OK);
  playerless.SetShown(1);
  EXPECT_EQ(playerless.UpdateOverlay(), 1);
  EXPECT_FALSE(playerless.WorkersRunning());
}

TEST_F(OverlayTest, TheOverlayStaysInsideTheHost) {
  // This preview would be 400x300 and reaches past the right and bottom edges of the 800x600 host.
  player_->previewRect = RECT{600, 400, 1000, 700};
  Show(1);
  const QRect host(host_->mapToGlobal(QPoint(0, 0)), host_->size());
  // The host's real place on the screen is used, as a window manager may move it. If it no longer
  // covered the preview's corner, the expected intersection would prove little.
  ASSERT_TRUE(host.contains(600, 400));
  EXPECT_EQ(overlay_->geometry(), QRect(600, 400, 400, 300) & host);
  // Shows that something was really cut off, which the comparison above would not if the host were
  // larger.
  EXPECT_LT(overlay_->geometry().width(), 400);
}

TEST_F(OverlayTest, StrokesBecomeObjectsThatZAndYUndoAndRedo) {
  Show(1);
  Stroke({20, 20}, {200, 120});
  ASSERT_EQ(overlay_->Model()->GetObjects().size(), 1u);
  // Undo is tried with Z alone and redo with Ctrl+Y.
  QTest::keyClick(overlay_.get(), Qt::Key_Z);
  QCoreApplication::processEvents();
  EXPECT_TRUE(overlay_->Model()->GetObjects().empty());
  QTest::keyClick(overlay_.get(), Qt::Key_Y, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(overlay_->Model()->GetObjects().size(), 1u);
  // The render worker draws the stroke into the strokes layer.
  QTest::qWait(250);
  // The layer has the size of the preview. (200, 120) is the stroke's end point, so an alpha above
  // 0 there means the stroke was drawn.
  const QImage picture = overlay_->Layer(CAnnotationLayer::kStrokesLayer)->Picture();
  ASSERT_EQ(picture.size(), QSize(320, 240));
  EXPECT_GT(qAlpha(picture.pixel(200, 120)), 0);
  SaveScreenshot(*overlay_->Layer(CAnnotationLayer::kStrokesLayer));
}

TEST_F(OverlayTest, ControlClicksWheelsDoubleClicksAndContextMenusReachTheHost) {
  Show(1);
  // The click goes to the host in place of starting a stroke: one message arrives and the model
  // stays empty.
  QTest::mouseClick(overlay_.get(), Qt::LeftButton, Qt::ControlModifier, {30, 30});
  EXPECT_EQ(HostGot(), std::vector<UINT>{WM_LBUTTONDOWN});
  EXPECT_TRUE(overlay_->Model()->GetObjects().empty());

  // Qt's simulated double click also sends plain presses and releases, so the list is searched and
  // not compared whole.
  QTest::mouseDClick(overlay_.get(), Qt::LeftButton, {}, {30, 30});
  const std::vector<UINT> clicks = HostGot();
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), WM_LBUTTONDBLCLK), clicks.end());

  // Two turns that differ just in the Ctrl key. One message in the list below means that the plain
  // turn was kept from the host.
  QWheelEvent turned(QPointF(30, 30), QPointF(130, 130), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
  QApplication::sendEvent(overlay_.get(), &turned);
  QWheelEvent plain(QPointF(30, 30), QPointF(130, 130), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(overlay_.get(), &plain);
  EXPECT_EQ(HostGot(), std::vector<UINT>{WM_MOUSEWHEEL});

  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(30, 30), QPoint(130, 130));
  QApplication::sendEvent(overlay_.get(), &menu);
  QCoreApplication::processEvents();
  // The record is read directly because HostGot() drops the parameters.
  ASSERT_EQ(hostMessages_.size(), 1u);
  EXPECT_EQ(hostMessages_[0].message, 0x007Bu);
  EXPECT_EQ(hostMessages_[0].wParam, reinterpret_cast<WPARAM>(host_->Handle()));
  // The position is the global one, (130, 130), with y in the upper 16 bits and x in the lower,
  // not the local (30, 30).
  EXPECT_EQ(hostMessages_[0].lParam, (130 << 16) | 130);
}

TEST_F(OverlayTest, ShowingHidingAndShutdownRaceRenderRequestsAndMouseMoves) {
  std::atomic<bool> done{false};
  // Taken before the thread starts, so that the thread uses a plain handle and never touches
  // overlay_.
  const HWND overlay = platform::ui::HandleOf(overlay_.get());
  std::thread requester([&] {
    while (!done) {
      platform::ui::PostMessage(overlay, CAnnotationWnd::WM_ANNO_RENDER, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int round = 0; round < kRaceRounds; ++round) {
    Show(1);
    // These strokes leave out the wait of Stroke(), so hiding follows directly on the release
    // while the mouse worker may still be busy.
    if (round % 10 == 0) {
      QTest::mousePress(overlay_.get(), Qt::LeftButton, {}, {10 + round % 50, 10});
      QTest::mouseMove(overlay_.get(), {60, 20 + round % 50});
      QTest::mouseRelease(overlay_.get(), Qt::LeftButton, {}, {60, 20 + round % 50});
    }
    Show(0);
    QCoreApplication::processEvents();
  }
  Show(1);
  // The requester is still posting at this point, so the shutdown itself is raced too. The thread
  // is joined before the overlay is destroyed.
  overlay_->Shutdown();
  done = true;
  requester.join();
  EXPECT_FALSE(overlay_->WorkersRunning());
  QCoreApplication::processEvents();
  overlay_.reset();
  QCoreApplication::processEvents();  // requests for the gone overlay are dropped
}

}  // namespace
