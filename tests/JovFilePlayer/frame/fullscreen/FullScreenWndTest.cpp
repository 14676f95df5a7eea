// The full-screen window on an injected clock: it covers the main window's
// screen, hides the pointer after three still seconds unless its menu is
// open, shows the timeline strip only while the pointer is over it, and
// turns Alt+F4 into the full-screen toggle.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "../../timeline/window/FakeTimelineClock.h"
#include "JovFilePlayer/frame/fullscreen/CFullScreenWnd.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;

namespace {

class FullScreenWndTest : public testing::Test {
 protected:
  void SetUp() override {
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
    ASSERT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    mainWindow_ = std::make_unique<MessageRecorder>(messages_);
    mainWindow_->setGeometry(100, 100, 640, 480);
    mainWindow_->show();
    platform::ui::SetMainWindow(mainWindow_->Handle());
    preview_ = new QWidget(mainWindow_.get());
    timeline_ =
        new CTimeLineWnd(product_.Get(), settings_.Get(), accelerator_.Get(), log_.Get(), mainWindow_.get(), clock_);
    window_ = std::make_unique<CFullScreenWnd>(preview_, timeline_, settings_.Get(), accelerator_.Get(),
                                               mainWindow_.get(), clock_);
    window_->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window_.reset();
    delete timeline_;
    platform::ui::SetMainWindow(nullptr);
  }

  void Tick() { window_->OnMessage(WM_TIMER, CFullScreenWnd::kPointerTimerId, 0); }
  void MoveTo(QPoint screen) {
    QCursor::setPos(screen);
    QMouseEvent move(QEvent::MouseMove, QPointF(preview_->mapFromGlobal(screen)), QPointF(screen), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(preview_, &move);
  }
  int Count(UINT message) const {
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                          [&](const RecordedMessage& m) { return m.message == message; }));
  }
  QPoint Middle() const { return window_->geometry().center(); }
  QPoint InStrip() const { return {window_->geometry().center().x(), window_->geometry().bottom() - 2}; }

  ScopedServices services_;
  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<IJovKBAccelerator> accelerator_;
  std::shared_ptr<FakeTimelineClock> clock_ = std::make_shared<FakeTimelineClock>();
  std::vector<RecordedMessage> messages_;
  std::unique_ptr<MessageRecorder> mainWindow_;
  QWidget* preview_ = nullptr;
  CTimeLineWnd* timeline_ = nullptr;
  std::unique_ptr<CFullScreenWnd> window_;
};

TEST_F(FullScreenWndTest, CoversTheScreenWithThePreviewAndTheTimelineAsABottomStrip) {
  EXPECT_EQ(window_->geometry(), mainWindow_->screen()->geometry());
  EXPECT_EQ(preview_->parentWidget(), window_.get());
  EXPECT_EQ(preview_->geometry(), window_->rect());
  EXPECT_TRUE(timeline_->isWindow()) << "the timeline becomes a window of its own";
  EXPECT_TRUE(timeline_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  const QRect screen = window_->geometry();
  EXPECT_EQ(timeline_->geometry(), QRect(screen.left(), screen.bottom() + 1 - timeline_->GetPreferredHeight(),
                                         screen.width(), timeline_->GetPreferredHeight()));
}

TEST_F(FullScreenWndTest, ThePointerHidesAfterThreeStillSecondsAndComesBackOnAMove) {
  MoveTo(Middle());
  EXPECT_FALSE(timeline_->isVisible()) << "outside the strip the timeline hides";
  clock_->Advance(3000);
  Tick();
  EXPECT_FALSE(window_->PointerHidden()) << "three seconds are not more than three seconds";
  clock_->Advance(1);
  Tick();
  EXPECT_TRUE(window_->PointerHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  Tick();
  MoveTo(Middle() + QPoint(5, 0));
  EXPECT_FALSE(window_->PointerHidden());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "hidden once, shown once";

  MoveTo(InStrip());
  EXPECT_TRUE(timeline_->isVisible()) << "the strip shows under the pointer";
  clock_->Advance(10000);
  Tick();
  EXPECT_FALSE(window_->PointerHidden()) << "never hidden over the shown strip";
  MoveTo(Middle());
  EXPECT_FALSE(timeline_->isVisible());
}

TEST_F(FullScreenWndTest, ThePointerStaysWhileTheMenuIsOpenAndItsItemLeavesFullScreen) {
  MoveTo(Middle());
  QContextMenuEvent request(QContextMenuEvent::Mouse, window_->mapFromGlobal(Middle()), Middle());
  QApplication::sendEvent(window_.get(), &request);
  QMenu* menu = window_->OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Exit &full screen\tEsc"));
  clock_->Advance(5000);
  Tick();
  EXPECT_FALSE(window_->PointerHidden()) << "kept while the menu is open";
  menu->actions()[0]->trigger();
  menu->hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->OpenMenu(), nullptr);
  ASSERT_EQ(Count(WM_COMMAND), 1);
  clock_->Advance(3001);
  Tick();
  EXPECT_TRUE(window_->PointerHidden());

  QTest::keyClick(window_.get(), Qt::Key_F4, Qt::AltModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(Count(CFullScreenWnd::kToggleFullScreenMessage), 1) << "Alt+F4 leaves full screen";
  window_.reset();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer comes back with the window's end";
}

}  // namespace
