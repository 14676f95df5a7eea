// The timeline header over a scripted seek bar, a test player and the real
// player settings: zoom divisors and steps, the near-end step, track
// selection with and without Ctrl, the height menus and the labels.

#include "JovFilePlayer/timeline/header/CTimeLineHeader.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "../../support/WindowTestPlayer.h"
#include "FakeHeaderSeekBar.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

// Joins a real header, file manager and settings with a fake seek bar and a test player, whose
// fields the tests set and read directly. Bind connects them and may be called again within a test
// to bind changed content.
class CTimeLineHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    product_->thumbnailFolder = platform::WideFromPath(data_.Path() / "Thumbnails");
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    // Registered before the header is built, so that what it posts to the main window lands in
    // messages_, where Posted counts it.
    platform::ui::SetMainWindow(mainWindow_.Handle());
    header_ = std::make_unique<CTimeLineHeader>(log_.Get(), product_.Get(), settings_.Get(), accelerator_.Get(),
                                                seekBar_, nullptr);
    // The height of 200 matters to the clicks: y 190 must lie inside the header yet below three
    // default rows.
    header_->resize(header_->sizeHint().width(), 200);
  }
  void TearDown() override {
    // The header goes while the main window is still registered and the objects it was given are
    // alive.
    header_.reset();
    platform::ui::SetMainWindow(nullptr);
  }

  // Binds the player with its tracks, as the timeline window does at opening.
  void Bind(std::vector<std::wstring> names = {}) {
    files_ = std::make_shared<CTimeLineFileManager>(log_.Get(), product_.Get(), settings_.Get(), L"clip_0a1b2c3d",
                                                    player_.Get(), std::move(names),
                                                    [](IRovaFileReader**) { return E_NOTIMPL; });
    // The file list is refreshed before the header sees it.
    EXPECT_TRUE(SUCCEEDED(files_->Refresh(nullptr)));
    header_->SetFileManager(files_);
    // The fake bar does not learn its length from the player, so it is given the full view by
    // hand. This must come before SetPlayer, which is expected to send no zoom of its own.
    seekBar_->total = player_->totalFrames;
    seekBar_->viewLength = player_->totalFrames;
    header_->SetPlayer(player_.Get());
  }
  // Posted messages reach messages_ only when events are processed, hence the pump. The count
  // covers the whole test unless messages_ is cleared, so later checks expect running totals.
  int Posted(UINT message) {
    QCoreApplication::processEvents();
    int count = 0;
    for (const RecordedMessage& recorded : messages_) count += recorded.message == message ? 1 : 0;
    return count;
  }
  QPoint RowCentre(INT row) const { return header_->Rows().RowRect(row).center(); }
  // Sends the help event directly instead of waiting for the mouse to rest, and gives an empty
  // string if no tip shows.
  QString TipAt(QPoint point) {
    QHelpEvent help(QEvent::ToolTip, point, header_->mapToGlobal(point));
    QApplication::sendEvent(header_.get(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  std::wstring ToolAt(QPoint point) const { return header_->ToolTipAt(point).value_or(L"(none)"); }
  // Looks through the menu's own actions first, then those of its submenus, and gives null if no
  // item has the id. An action without data reads as 0, so only other ids identify an item.
  static QAction* Item(QMenu& menu, UINT id) {
    for (QAction* action : menu.findChildren<QAction*>())
      if (action->data().toUInt() == id) return action;
    for (QMenu* sub : menu.findChildren<QMenu*>())
      for (QAction* action : sub->actions())
        if (action->data().toUInt() == id) return action;
    return nullptr;
  }
  // Searches the top level only. Null is a result the tests use: it proves that a submenu is not
  // offered.
  static QMenu* SubMenu(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
      if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
  }

  TemporaryFolder data_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<IJovKBAccelerator> accelerator_;
  ComPtr<WindowTestPlayer> player_ = WindowTestPlayer::Create();
  std::shared_ptr<FakeHeaderSeekBar> seekBar_ = std::make_shared<FakeHeaderSeekBar>();
  std::shared_ptr<CTimeLineFileManager> files_;
  std::vector<RecordedMessage> messages_;
  // Declared after messages_, which it is built on.
  MessageRecorder mainWindow_{messages_};
  std::unique_ptr<CTimeLineHeader> header_;
};

TEST_F(CTimeLineHeaderTest, AHundredSecondsAt2997GiveFiveZoomPositionsAndStepsZoomByThem) {
  Bind();
  EXPECT_EQ(header_->ZoomDivisors(), (std::vector<INT>{1, 2, 4, 8, 16}));
  CDarkSliderCtrl& slider = header_->ZoomSlider();
  EXPECT_TRUE(slider.isEnabled());
  EXPECT_EQ(slider.minimum(), 0);
  // The slider holds an index into the divisors, so five of them end at 4.
  EXPECT_EQ(slider.maximum(), 4);
  EXPECT_TRUE(seekBar_->viewLengths.empty()) << "binding zooms nothing";

  // The seek bar's Ctrl+wheel arrives as WM_SEEKBAR_ZOOM_STEP through the timeline window.
  for (int step = 0; step < 6; ++step) header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, 120, 0);
  // Six steps over four remaining positions stop at the last one.
  EXPECT_EQ(slider.value(), 4);
  // Integer division: 2997 / 16 gives 187 frames.
  EXPECT_EQ(seekBar_->viewLength, 2997 / 16);
  // WPARAM is unsigned, so a negative delta arrives as a huge value and has to be read back as
  // signed; otherwise this would zoom in.
  header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, static_cast<WPARAM>(-120), 0);
  EXPECT_EQ(seekBar_->viewLength, 2997 / 8);
  // A delta of -1 steps down just as -120 does, and the surplus steps stop at 0.
  for (int step = 0; step < 6; ++step) header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(slider.value(), 0);
  EXPECT_EQ(seekBar_->viewLength, 2997);

  // The user's own move of the slider zooms as well.
  slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(seekBar_->viewLength, 2997 / 2);
}

TEST_F(CTimeLineHeaderTest, AContentWithoutFramesLeavesTheSliderDisabledAndUnbindingEmptiesIt) {
  // Set before Bind, which copies the frame count to the seek bar.
  player_->totalFrames = 0;
  Bind();
  EXPECT_FALSE(header_->ZoomSlider().isEnabled());
  EXPECT_TRUE(header_->ZoomDivisors().empty());
  // With no divisors there is no position to step to, so the bar must not be asked for a view.
  header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, 1, 0);
  EXPECT_TRUE(seekBar_->viewLengths.empty());

  player_->totalFrames = 2997;
  Bind();
  // Moves the slider off 0 first, so that the reset checked below is a real change.
  header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, 1, 0);
  header_->ClearContent();
  EXPECT_EQ(header_->ZoomSlider().value(), 0);
  EXPECT_EQ(header_->ZoomSlider().maximum(), 0);
  EXPECT_FALSE(header_->ZoomSlider().isEnabled());
  // Without a player there is no end to move to.
  EXPECT_EQ(header_->MoveCursorNearEnd(), E_FAIL);
}

TEST_F(CTimeLineHeaderTest, TheNearEndStepZoomsToTheDeepestViewLongerThanItsSeconds) {
  // The target is the total less the seconds in frames: 108000 - 10 * 30 = 107700. One step deeper
  // than 256 would show 108000 / 512 = 210 frames, fewer than the 300 wanted. In the second case
  // 4000 * 30 = 120000 exceeds the total, so the target stops at 0.
  const struct {
    INT seconds;
    INT target;
    std::optional<int> position;  // the slider's; none: unchanged
    INT64 viewLength;
  } cases[] = {
      // An hour at 30 fps, the last 10 s: 108000 / 256 = 421 frames is the
      // deepest view longer than 300.
      {10, 107700, 8, 421},
      // Longer than the recording: the whole length, the slider unchanged.
      {4000, 0, {}, 108000},
  };
  for (const auto& c : cases) {
    // Length and rate are set anew before each Bind, since the expected frames are worked out from
    // both.
    player_->totalFrames = 108000;
    player_->rateNumerator = 30;
    player_->rateDenominator = 1;
    ASSERT_EQ(settings_->SetSeekNearEndTimeSecAtOpen(c.seconds), S_OK);
    Bind();
    messages_.clear();
    seekBar_->messages.clear();
    // Read after Bind, because binding sets the slider up again; a case without a position
    // compares with this value.
    const int before = header_->ZoomSlider().value();
    EXPECT_EQ(header_->MoveCursorNearEnd(), S_OK);
    EXPECT_EQ(seekBar_->cursor, c.target);
    EXPECT_EQ(player_->currentFrame, c.target);
    EXPECT_EQ(header_->ZoomSlider().value(), c.position.value_or(before));
    EXPECT_EQ(seekBar_->viewLength, c.viewLength);
    // The scroll request is posted, not sent, so it arrives only after this pump.
    QCoreApplication::processEvents();
    ASSERT_EQ(seekBar_->messages.size(), 1U);
    EXPECT_EQ(seekBar_->messages[0].message, CTimeLineHeader::kScrollMessage);
    EXPECT_EQ(seekBar_->messages[0].wParam, CTimeLineHeader::kScrollToEnd);
  }
  // One line for each case, the one that shows the whole length included.
  EXPECT_EQ(log_->Count(Level::Info, L"move cursor near end. elapsed time"), 2);
}

TEST_F(CTimeLineHeaderTest, ClicksSelectTracksAndCtrlAddsOrRemovesThem) {
  player_->trackCount = 3;
  Bind();
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::NoModifier, RowCentre(1));
  EXPECT_EQ(player_->selection, (std::vector<INT>{1}));
  EXPECT_EQ(player_->audioTrack, 1) << "the clicked track becomes the main track";
  // One click, one message; the total further down builds on this.
  EXPECT_EQ(Posted(CTimeLineHeader::kTrackSelectionMessage), 1);

  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::ControlModifier, RowCentre(2));
  EXPECT_EQ(player_->selection, (std::vector<INT>{1, 2}));
  EXPECT_EQ(player_->audioTrack, 2);
  // Ctrl on a selected track takes it out, as long as another one remains.
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::ControlModifier, RowCentre(1));
  EXPECT_EQ(player_->selection, (std::vector<INT>{2}));
  // The only selected track stays selected.
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::ControlModifier, RowCentre(2));
  EXPECT_EQ(player_->selection, (std::vector<INT>{2}));
  // Four clicks so far, and each has posted, even the last one, which left the selection as it
  // was.
  EXPECT_EQ(Posted(CTimeLineHeader::kTrackSelectionMessage), 4);

  // Below the rows nothing is hit: track 0.
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 190));
  EXPECT_EQ(player_->selection, (std::vector<INT>{0}));
  EXPECT_EQ(player_->audioTrack, 0);
  SaveScreenshot(*header_);
}

TEST_F(CTimeLineHeaderTest, APlayerWithoutTrackSelectionTakesSingleTracksEvenWithCtrl) {
  // The player offers no multiple selection, so Ctrl must not add track 0 to track 1 below: the
  // second click replaces the first.
  player_->offersSelection = false;
  player_->trackCount = 2;
  Bind();
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::ControlModifier, RowCentre(1));
  EXPECT_EQ(player_->selection, (std::vector<INT>{1}));
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::ControlModifier, RowCentre(0));
  EXPECT_EQ(player_->selection, (std::vector<INT>{0}));
}

TEST_F(CTimeLineHeaderTest, LabelsNameTheChannelsOrCountThem) {
  player_->trackCount = 3;
  Bind({L"Endoscope", L"", L"Room"});
  EXPECT_EQ(ToolAt(RowCentre(0)), L"Endoscope");
  // An empty name falls back to the channel number, counted from 1, so index 1 reads CH 2.
  EXPECT_EQ(ToolAt(RowCentre(1)), L"CH 2");
  EXPECT_EQ(ToolAt(RowCentre(2)), L"Room");
  EXPECT_EQ(ToolAt(QPoint(5, 5)), L"(none)") << "no tool over the header band";
  // The label column ends before labelWidth: this x is the first one outside it.
  EXPECT_EQ(ToolAt(QPoint(header_->Rows().labelWidth, RowCentre(0).y())), L"(none)");
  EXPECT_EQ(TipAt(RowCentre(1)), QStringLiteral("CH 2")) << "the tool tip shows it";
  // Set on the player directly, only to give the screenshot two selected rows; no check follows.
  player_->selection = {0, 2};
  SaveScreenshot(*header_);
}

TEST_F(CTimeLineHeaderTest, TheHeightMenusWriteTheSettingsAndAskForANewLayout) {
  EXPECT_EQ(header_->OpenContextMenu(QPoint(10, 10)), nullptr) << "no menu without a player";
  Bind();
  // Changed before the menu opens, so that its check mark has to come from the setting and not
  // from a default.
  ASSERT_EQ(settings_->SetTimelineHeightType(3), S_OK);
  QMenu* menu = header_->OpenContextMenu(header_->mapToGlobal(QPoint(10, 40)));
  ASSERT_NE(menu, nullptr);
  QMenu* timeline = SubMenu(*menu, QStringLiteral("Timeline height"));
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(SubMenu(*menu, QStringLiteral("Waveform height")), nullptr) << "no waveform rows shown";
  // Exactly one item may be checked, so every type is compared and not just the chosen one.
  for (INT type = 0; type < CTimeLineHeader::kHeightTypes; ++type)
    EXPECT_EQ(Item(*menu, CTimeLineHeader::kFirstTimelineHeightCommand + static_cast<UINT>(type))->isChecked(),
              type == 3);
  // Command ids run on from the first one, so first + 1 stands for height type 1. Triggering the
  // action does what a user's choice would.
  Item(*menu, CTimeLineHeader::kFirstTimelineHeightCommand + 1)->trigger();
  EXPECT_EQ(settings_->GetTimelineHeightType(), 1);
  EXPECT_EQ(Posted(CTimeLineHeader::kRecalcLayoutMessage), 1);

  // The waveform submenu was absent above; it appears once the player feature is present and a
  // waveform show type is set.
  product_->playerFeatures.insert(CTimeLineHeader::kWaveformFeature);
  ASSERT_EQ(settings_->SetWaveformShowType(2), S_OK);
  ASSERT_EQ(settings_->SetWaveformHeightType(0), S_OK);
  // Opened again because the menu from before was built under the old settings.
  menu = header_->OpenContextMenu(header_->mapToGlobal(QPoint(10, 40)));
  ASSERT_NE(SubMenu(*menu, QStringLiteral("Waveform height")), nullptr);
  EXPECT_TRUE(Item(*menu, CTimeLineHeader::kFirstWaveformHeightCommand)->isChecked());
  Item(*menu, CTimeLineHeader::kFirstWaveformHeightCommand + 4)->trigger();
  EXPECT_EQ(settings_->GetWaveformHeightType(), 4);
  // The two id ranges must stay apart: a waveform choice leaves the timeline height at 1.
  EXPECT_EQ(settings_->GetTimelineHeightType(), 1);
  EXPECT_EQ(Posted(CTimeLineHeader::kRecalcLayoutMessage), 2);
  SaveScreenshot(*menu);
  // Closes the pop-up so that it does not stay open beyond this test.
  menu->hide();
}

TEST_F(CTimeLineHeaderTest, RowsFollowTheTimelineHeightAndTheWaveformRows) {
  player_->trackCount = 2;
  Bind();
  // Changed after Bind, so Rows has to work from the current setting and seek bar rather than from
  // values kept at binding.
  ASSERT_EQ(settings_->SetTimelineHeightType(4), S_OK);
  seekBar_->waveformRow = 18;
  const HeaderRows rows = header_->Rows();
  EXPECT_EQ(rows.count, 2);
  EXPECT_EQ(rows.firstTop, 27);
  // Height type 4 gives 69, and a waveform row of 18 adds twice its height, 36, to each track: 105
  // in all.
  EXPECT_EQ(rows.rowHeight, 69 + 36);
  // The second row starts at 27 + 105 = 132, so y 182 falls into it and still lies within the
  // header's height of 200. Rows without the waveform part would place this click elsewhere.
  QTest::mouseClick(header_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 27 + 105 + 50));
  EXPECT_EQ(player_->selection, (std::vector<INT>{1}));
}

}  // namespace
