// The preview pane on a test player: where its children go, which overlay
// button shows, the full-screen menu with its key text, the commands it
// passes to the main window and the layout commands it runs.

#include "JovFilePlayer/preview/window/CPreviewWnd.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "../../support/WindowTestPlayer.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/preview/levelmeter/CAudioLevelMeterWnd.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/ui/CBmpButton.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The fixture registers a message recorder as the main window, so whatever the pane sends there
// ends up in messages_. The pane itself is built on first use, which lets a test change the scale
// or the settings beforehand.
class CPreviewWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    platform::ui::SetMainWindow(mainWindow_.Handle());
  }
  // The pane goes first, while the main window, the settings and the accelerator it was given
  // still exist.
  void TearDown() override {
    pane_.reset();
    platform::ui::SetMainWindow(nullptr);
  }
  // Builds the pane when there is none. A test that resets pane_ therefore gets a new one at the
  // scale then in force, again 800 x 450.
  CPreviewWnd& Pane() {
    if (!pane_) {
      pane_ = std::make_unique<CPreviewWnd>(settings_.Get(), accelerator_.Get(), nullptr);
      pane_->resize(800, 450);
      pane_->show();
    }
    return *pane_;
  }
  // Posted messages arrive only when the event loop runs, so events are processed before looking.
  // The list is not emptied between calls: the result covers everything recorded since the test
  // began.
  std::vector<RecordedMessage> Posted(UINT message) {
    QCoreApplication::processEvents();
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& recorded : messages_)
      if (recorded.message == message) found.push_back(recorded);
    return found;
  }

  ScopedServices services_;
  TemporaryFolder data_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<IJovKBAccelerator> accelerator_;
  ComPtr<WindowTestPlayer> player_ = WindowTestPlayer::Create();
  // Declared before mainWindow_, which writes into it; members are destroyed in reverse order, so
  // the recorder goes before its list.
  std::vector<RecordedMessage> messages_;
  MessageRecorder mainWindow_{messages_};
  std::unique_ptr<CPreviewWnd> pane_;
};

TEST_F(CPreviewWndTest, TheMeterStripStandsAtTheRightBelowTheButtonsAtEveryScale) {
  for (const float scale : {1.0f, 1.5f}) {
    // The scale has to be set before the old pane is dropped and Pane() builds the next one.
    services_->dpiOverride = platform::ui::DpiScale{scale, scale};
    pane_.reset();
    CPreviewWnd& pane = Pane();
    for (const QSize size : {QSize(800, 450), QSize(320, 200)}) {
      pane.resize(size);
      // At 1.5 the strip is 48 wide and the gap above it 12 high, so at a width of 800 the strip
      // starts at 752 and the render window is 752 wide.
      const int strip = static_cast<int>(32 * scale);
      const QSize button = pane.OpenPaneButton().size();
      EXPECT_EQ(pane.LevelMeter().geometry(),
                QRect(size.width() - strip, button.height() + static_cast<int>(8 * scale), strip,
                      size.height() - button.height() - static_cast<int>(8 * scale)))
          << size.width() << " at " << scale;
      EXPECT_EQ(pane.RenderWindow().geometry(), QRect(0, 0, size.width() - strip, size.height()));
      // The button is centred in the width left of the strip. With a 24 wide button at scale 1 and
      // a width of 800 that is (800 - 56) / 2 = 372.
      EXPECT_EQ(pane.OpenPaneButton().pos(),
                QPoint((size.width() - (button.width() + strip)) / 2, static_cast<int>(4 * scale)));
      EXPECT_EQ(pane.ClosedPaneButton().pos(), pane.OpenPaneButton().pos());
    }
    EXPECT_EQ(pane.LevelMeter().objectName(), QStringLiteral("349"));
    EXPECT_EQ(pane.RenderWindow().objectName(), QStringLiteral("310"));
  }
  // Resizing to 800 x 450 repeats the size Pane() gave, so the certain change in a pass is the one
  // to 320 x 200; two passes give the bound of 2.
  EXPECT_GE(Posted(CPreviewWnd::kPreviewMovedMessage).size(), 2U) << "each size change says so";
}

TEST_F(CPreviewWndTest, TheFirstButtonShowsWhileTheInformationPaneIsOpen) {
  const struct {
    INT show, width;
    bool first;
  } cases[] = {{1, 300, true}, {1, 0, false}, {0, 300, false}};
  // The information pane counts as open only with its show flag set and a width above zero. The
  // last case leaves the second button visible for the click below.
  for (const auto& c : cases) {
    ASSERT_EQ(settings_->SetContentWindowShow(c.show), S_OK);
    ASSERT_EQ(settings_->SetContentWindowWidth(c.width), S_OK);
    // Writing the settings changes no size, so the layout is run by hand to pick up the new
    // values.
    Pane().LayoutChildren();
    EXPECT_EQ(Pane().OpenPaneButton().isVisible(), c.first);
    EXPECT_EQ(Pane().ClosedPaneButton().isVisible(), !c.first);
  }
  // Either button hands its command on to the main window with the pane's handle.
  QTest::mouseClick(&Pane().ClosedPaneButton(), Qt::LeftButton);
  const std::vector<RecordedMessage> commands = Posted(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1U);
  EXPECT_EQ(commands[0].wParam, CPreviewWnd::kInformationPaneCommand);
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(platform::ui::HandleOf(&Pane())));
}

TEST_F(CPreviewWndTest, TheRightClickMenuOffersFullScreenWithItsKeyAndTheMainWindowRunsIt) {
  QMenu* menu = Pane().OpenContextMenu(Pane().mapToGlobal(QPoint(100, 100)));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  QAction* item = menu->actions().front();
  // The key text comes from the accelerator, so the test holds for whatever key is assigned. The
  // check for an empty text keeps a label ending in a bare tab from passing.
  const std::wstring key = accelerator_->GetKeyText(CPreviewWnd::kFullScreenCommand);
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(item->text(), QStringLiteral("&Full screen\t") + QString::fromStdWString(key));
  SaveScreenshot(*menu);
  item->trigger();
  menu->hide();
  const std::vector<RecordedMessage> commands = Posted(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1U);
  EXPECT_EQ(commands[0].wParam, CPreviewWnd::kFullScreenCommand);
}

TEST_F(CPreviewWndTest, LayoutCommandsTakeTheFirstSelectedTrack) {
  player_->trackCount = 3;
  Pane().SetPlayer(player_.Get());
  player_->selection = {1};
  // Binding a player applies the stored start-up layout; without clearing, that call would come
  // first in the list compared below.
  player_->layoutsSet.clear();
  for (UINT command = 343; command <= 346; ++command) EXPECT_TRUE(Pane().OnCommand(command));
  // With track 1 selected the commands give the equal split, then 0 + 1, 16 + 1 and 32 + 1.
  EXPECT_EQ(player_->layoutsSet, (std::vector<INT>{kEqualSplitLayout, 1, 17, 33}));
  EXPECT_FALSE(Pane().OnCommand(347));
  // The timeline's layout buttons post theirs.
  platform::ui::PostMessage(platform::ui::HandleOf(&Pane()), WM_COMMAND, 345, 0);
  QCoreApplication::processEvents();
  // The loop ended on 33, so a last entry of 17 can only come from the posted command.
  EXPECT_EQ(player_->layoutsSet.back(), 17);
}

TEST_F(CPreviewWndTest, BindingReachesTheRenderWindowAndTheMeterAndUnbindingLeavesNothingRunning) {
  CPreviewWnd& pane = Pane();
  player_->levels[0] = -12.0;
  player_->levels[1] = -24.0;
  pane.SetPlayer(player_.Get());
  EXPECT_EQ(pane.Player(), player_.Get());
  EXPECT_EQ(pane.MainVideoWindow(), platform::ui::HandleOf(&pane.RenderWindow()));
  EXPECT_EQ(player_->parent, pane.MainVideoWindow()) << "the render window is what the preview is put into";
  EXPECT_TRUE(pane.LevelMeter().IsWorkerRunning());
  // The wait runs the event loop, giving the meter time to show the two levels before the picture
  // is taken.
  QTest::qWait(100);
  SaveScreenshot(pane);
  // Unbinding must undo both effects of binding: the meter's worker stops and the player loses its
  // parent window.
  pane.SetPlayer(nullptr);
  EXPECT_EQ(pane.Player(), nullptr);
  EXPECT_FALSE(pane.LevelMeter().IsWorkerRunning());
  EXPECT_EQ(player_->parent, nullptr);
}

}  // namespace
