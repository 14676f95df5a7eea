// The timeline window over the test player: the modes and what each shows,
// the button row from the merged list with its pairs of faces and its
// overflow, the volume and play/pause faces following their messages, the
// frame's messages moving the cursor and the player, the cursor following
// playback with a repaint of the panel only, and screenshots of the modes
// and the context menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>

#include "JovFilePlayer/dialogs/audio/CDlgAudioVolume.h"
#include "JovFilePlayer/timeline/header/CTimeLineHeader.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "TimelineWndFixture.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "platform/ui/MessageBridge.h"
#include "support/Screenshot.h"

namespace {

using Seek = TimelineTestPlayer::Seek;

CONDITION_TLBUTTON_LIST Stored(std::initializer_list<std::pair<UINT, INT>> entries) {
  CONDITION_TLBUTTON_LIST list;
  for (const auto& [id, show] : entries)
    list.push_back(std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{id, show}));
  return list;
}

class PaintRegions : public QObject {
 public:
  std::vector<QRegion> regions;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

class CTimeLineWndTest : public TimelineWndFixture {
 protected:
  void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    platform::ui::PostMessage(platform::ui::HandleOf(window_.get()), message, wParam, lParam);
    QCoreApplication::processEvents();
  }
  QWidget* Shown(UINT id) const {
    for (QWidget* control : window_->ToolControls(id))
      if (control->isVisible()) return control;
    return nullptr;
  }
};

TEST_F(CTimeLineWndTest, AMovieShowsTheDefaultRowTheHeaderTheBarAndThePanel) {
  Make();
  Bind();
  // The shipped switches: separate Play and Pause buttons, the IN/OUT setters.
  EXPECT_EQ(ShownRow(),
            (std::vector<UINT>{327, 348, 313, 328, 316, 314, 317, 319, 320, 348, 321, 322, 348, 335, 348, 350}));
  EXPECT_TRUE(window_->Header().isVisible());
  EXPECT_TRUE(window_->SeekBar().isVisible());
  ASSERT_TRUE(window_->PanelRect());
  // Every shown control is centred on the same line, left of the panel.
  const int centre = Shown(316)->geometry().center().y();
  for (const UINT id : ShownRow()) {
    QWidget* control = id == 348 ? nullptr : Shown(id);
    if (!control) continue;
    EXPECT_LE(std::abs(control->geometry().center().y() - centre), 1) << id;
    EXPECT_LT(control->geometry().right(), window_->PanelRect()->left()) << id;
  }
  EXPECT_EQ(window_->GetPreferredHeight(), Shown(316)->height() + 22 + window_->SeekBar().GetRequiredHeight());
  EXPECT_EQ(window_->SeekBar().geometry().top(), Shown(316)->height() + 16);
  EXPECT_EQ(window_->Header().geometry().right() + 1, window_->SeekBar().geometry().left());
  EXPECT_EQ(window_->PanelTexts(), std::make_pair(std::wstring(L"00:00:00"), std::wstring(L"00:01:40")));
  EXPECT_EQ(CutControls(*window_), std::vector<std::string>{});
  SaveScreenshot(*window_);
}

TEST_F(CTimeLineWndTest, StillOnlyContentShowsOnlyTheStillTableWithoutHeaderBarOrPanel) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureAnnotation};
  Make();
  Bind(FALSE);
  EXPECT_EQ(ShownRow(), (std::vector<UINT>{22914, 22911}));
  EXPECT_FALSE(window_->Header().isVisible());
  EXPECT_FALSE(window_->SeekBar().isVisible());
  EXPECT_FALSE(window_->PanelRect());
  EXPECT_EQ(window_->GetPreferredHeight(), Shown(22914)->height() + 22);
  SaveScreenshot(*window_, "still-only");

  // A movie after it brings them back.
  Bind(TRUE);
  EXPECT_TRUE(window_->Header().isVisible());
  EXPECT_TRUE(window_->SeekBar().isVisible());
  EXPECT_TRUE(window_->PanelRect());
  EXPECT_GT(window_->GetPreferredHeight(), Shown(22914)->height() + 22);
}

TEST_F(CTimeLineWndTest, TheStoredListOrdersTheRowAndThePlayPauseFacesFollowThePlayState) {
  // An unknown id and a second Play / Pause are dropped.
  ASSERT_EQ(settings_->SetConditionTLButtonList(
                TRUE, Stored({{22838, 1}, {9999, 1}, {313, 0}, {316, 0}, {22838, 0}, {350, 1}, {348, 1}})),
            S_OK);
  Make();
  Bind();
  const std::vector<UINT> row = ShownRow();
  ASSERT_GE(row.size(), 4u);
  EXPECT_EQ(std::vector<UINT>(row.begin(), row.begin() + 4), (std::vector<UINT>{22838, 350, 348, 327}));
  EXPECT_EQ(std::count(row.begin(), row.end(), 313u), 0);
  EXPECT_EQ(std::count(row.begin(), row.end(), 316u), 0);

  // Paused: the play face (a menu button) shows, the pause face hides; both sit at one place.
  const std::vector<QWidget*> faces = window_->ToolControls(ID_TIMELINE_PLAY_PAUSE);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_FALSE(faces[0]->isVisible());
  EXPECT_TRUE(faces[1]->isVisible());
  EXPECT_EQ(faces[0]->x(), faces[1]->x());
  player_->Locked([](TimelineTestPlayer& player) { player.playState = PlayState_Playing; });
  Post(CTimeLineWnd::kPlayStateMessage);
  EXPECT_TRUE(faces[0]->isVisible());
  EXPECT_FALSE(faces[1]->isVisible());
}

TEST_F(CTimeLineWndTest, ANarrowWindowHidesTheFirstButtonThatDoesNotFitAndEveryOneAfterIt) {
  Make();
  Bind();
  const std::vector<UINT> wide = ShownRow();
  ASSERT_GT(wide.size(), 6u);
  // Just too narrow for the sixth control.
  const int sixthRight = Shown(wide[5])->geometry().right();
  const int panelAndMargins = window_->width() - window_->PanelRect()->left() + 6;
  window_->resize(sixthRight + panelAndMargins, window_->height());
  EXPECT_EQ(ShownRow(), std::vector<UINT>(wide.begin(), wide.begin() + 5));
  window_->resize(sixthRight + panelAndMargins + 1, window_->height());
  EXPECT_EQ(ShownRow(), std::vector<UINT>(wide.begin(), wide.begin() + 6));
}

TEST_F(CTimeLineWndTest, TheVolumeFaceFollowsThePlayersMuteWhenThePopUpCloses) {
  ASSERT_EQ(settings_->SetAudioVolume(40), S_OK);
  ASSERT_EQ(settings_->SetAudioMute(1), S_OK);
  Make();
  Bind();
  // The stored volume and mute go to the player, whose state the faces show.
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.volume, 40);
    EXPECT_EQ(player.muted, 1);
  });
  const std::vector<QWidget*> faces = window_->ToolControls(ID_TIMELINE_VOLUME);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_FALSE(faces[0]->isVisible());
  EXPECT_TRUE(faces[1]->isVisible());
  player_->SetMute(0);
  EXPECT_TRUE(faces[1]->isVisible());
  Post(CDlgAudioVolume::kClosedMessage);
  EXPECT_TRUE(faces[0]->isVisible());
  EXPECT_FALSE(faces[1]->isVisible());

  // Without the player's audio control the stored mute decides.
  player_ = TimelineTestPlayer::Create();
  player_->offersAudio = false;
  Bind();
  EXPECT_TRUE(faces[1]->isVisible());
  ASSERT_EQ(settings_->SetAudioMute(0), S_OK);
  Post(CDlgAudioVolume::kClosedMessage);
  EXPECT_TRUE(faces[0]->isVisible());
}

TEST_F(CTimeLineWndTest, TheFramesMessagesMoveTheCursorAndThePlayer) {
  Make();
  Bind();
  Post(CTimeLineWnd::kJumpMessage, 500);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 500);
  EXPECT_EQ(player_->Seeks().back(), (Seek{500, 0}));
  Post(CTimeLineWnd::kJumpMessage, 3000);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 500);
  EXPECT_EQ(player_->Seeks().size(), 1u);

  // The jump-and-play message also plays the section there.
  AddRange(0, 550, 700);
  Post(CTimeLineWnd::kJumpAndPlayMessage, 600);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 600);
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.sections, (std::vector<std::pair<INT, INT>>{{550, 700}}));
    EXPECT_EQ(player.playState, PlayState_Playing);
    EXPECT_EQ(player.speed, PlaySpeed_Forward);
  });

  // Paused by the player and seeks done: the cursor goes where the player is.
  player_->Locked([](TimelineTestPlayer& player) {
    player.current = 1234;
    player.playState = PlayState_Paused;
  });
  Post(CTimeLineWnd::kPausedMessage);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 1234);
  // A seek done while not paused leaves the cursor (stopped rather than
  // playing, so the cursor's own timer cannot move it meanwhile).
  player_->Locked([](TimelineTestPlayer& player) {
    player.current = 1300;
    player.playState = PlayState_Stopped;
  });
  Post(CTimeLineWnd::kSeekDoneMessage);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 1234);
  player_->Locked([](TimelineTestPlayer& player) { player.playState = PlayState_Paused; });
  Post(CTimeLineWnd::kSeekDoneMessage);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 1300);

  // The seek bar's zoom step goes on to the header's slider.
  EXPECT_EQ(window_->Header().ZoomSlider().value(), 0);
  Post(WM_SEEKBAR_ZOOM_STEP, 120 << 16);
  EXPECT_EQ(window_->Header().ZoomSlider().value(), 1);
  EXPECT_EQ(window_->SeekBar().GetViewLength(), 1500);
}

// Paused, the cursor names the frame the window sent the player to while
// the screen is still on its way there, whatever a seek told meanwhile
// finds on the screen; and it follows the screen when the picture
// changes without the window sending the player anywhere, as the last
// picture of a pause does after the pause was told.
TEST_F(CTimeLineWndTest, PausedTheCursorNamesTheFrameThePlayerGoesToAndThenTheOneOnTheScreen) {
  Make();
  Bind();
  const auto screen = [this](INT frame) {
    player_->Locked([frame](TimelineTestPlayer& player) { player.current = frame; });
  };
  const auto tick = [this] { window_->OnMessage(WM_TIMER, CTimeLineWnd::kCursorTimer, 0); };
  player_->Locked([](TimelineTestPlayer& player) {
    player.current = 5;
    player.playState = PlayState_Paused;
  });
  Post(CTimeLineWnd::kPausedMessage);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 5);
  screen(6);
  tick();
  EXPECT_EQ(window_->SeekBar().GetCursor(), 6) << "the picture the pause ended on";

  player_->arrives = false;
  Post(CTimeLineWnd::kJumpMessage, 44);
  ASSERT_EQ(window_->SeekBar().GetCursor(), 44);
  Post(CTimeLineWnd::kSeekDoneMessage);
  tick();
  EXPECT_EQ(window_->SeekBar().GetCursor(), 44) << "the screen still shows 6 on the way to 44";
  screen(44);
  tick();
  EXPECT_EQ(window_->SeekBar().GetCursor(), 44);
  screen(300);
  Post(CTimeLineWnd::kSeekDoneMessage);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 300) << "a move told by its report, once the screen showed 44";
}

TEST_F(CTimeLineWndTest, TheCursorFollowsPlaybackOnItsTimerAndRepaintsOnlyThePanel) {
  Make();
  Bind();
  QCoreApplication::processEvents();
  PaintRegions paints;
  window_->installEventFilter(&paints);
  player_->Locked([](TimelineTestPlayer& player) {
    player.current = 700;
    player.playState = PlayState_Playing;
  });
  window_->OnMessage(WM_TIMER, CTimeLineWnd::kCursorTimer, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->SeekBar().GetCursor(), 700);
  ASSERT_FALSE(paints.regions.empty());
  for (const QRegion& region : paints.regions)
    EXPECT_TRUE(QRegion(*window_->PanelRect()).contains(region.boundingRect()));
  EXPECT_EQ(window_->PanelTexts().first, L"00:00:23");
  EXPECT_EQ(window_->accessibleDescription(), QStringLiteral("CUR 00:00:23 TOTAL 00:01:40"));

  // Paused, the timer leaves the cursor.
  player_->Locked([](TimelineTestPlayer& player) {
    player.current = 900;
    player.playState = PlayState_Paused;
  });
  window_->OnMessage(WM_TIMER, CTimeLineWnd::kCursorTimer, 0);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 700);
}

TEST_F(CTimeLineWndTest, ThePanelShowsTheRecordStartAndTheRecordingLook) {
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  ASSERT_EQ(settings_->SetTcDropFrame(0), S_OK);
  ASSERT_EQ(settings_->SetDisplayTimecodeMode(1), S_OK);
  ASSERT_EQ(settings_->SetRecordIndicateTimeCodeBG(1), S_OK);
  Make();
  // Recorded from 09:30:00:00 at 30 fps, still being written.
  player_->rateNumerator = 30;
  player_->rateDenominator = 1;
  Bind(TRUE, 1, 9 * 108000 + 30 * 1800);
  Post(CTimeLineWnd::kJumpMessage, 45);
  EXPECT_EQ(window_->PanelTexts(), std::make_pair(std::wstring(L"09:30:01:15"), std::wstring(L"00:01:40:00")));
  const QImage shown = window_->grab().toImage();
  SaveScreenshot(*window_, "recording");
  // The recording look's red under the panel's text.
  const QRect panel = *window_->PanelRect();
  // Above the text, inside the picture's border.
  const QRgb inside = shown.pixel(panel.right() - 12, panel.center().y() - 15);
  EXPECT_GT(qRed(inside), qGreen(inside) + 30) << std::hex << inside;

  // Not recording: the plain look.
  Bind(TRUE, 0, 0);
  const QRgb plain = window_->grab().toImage().pixel(panel.right() - 12, panel.center().y() - 15);
  EXPECT_LT(std::abs(qRed(plain) - qGreen(plain)), 8) << std::hex << plain;
}

TEST_F(CTimeLineWndTest, TheSeekBarsContextMenuIsShownAtThePoint) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureImageOverlays, CTimeLineWnd::kFeatureAudioChannels};
  Make();
  Bind();
  AddRange(0, 500, 700);
  const QPoint at = window_->SeekBar().mapToGlobal(
      QPoint(window_->SeekBar().PixelOf(600), window_->SeekBar().Geometry().RowTop(0) + 5));
  Post(WM_SEEKBAR_CONTEXT_MENU, 0, static_cast<LPARAM>((at.y() << 16) | (at.x() & 0xFFFF)));
  QMenu* menu = window_->findChild<QMenu*>(QStringLiteral("SeekBar"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  SaveScreenshot(*menu, "context-menu");
  SaveScreenshot(*window_, "with-context-menu");
  menu->close();
}

TEST_F(CTimeLineWndTest, WithoutAContentEveryCommandIsDisabledAndTheSlidersToo) {
  Make();
  window_->UpdateCommandUI();
  for (const UINT id : {313u, 316u, 314u, 319u, 321u, 335u, 350u}) EXPECT_FALSE(Control(id)->isEnabled()) << id;
  EXPECT_FALSE(window_->SpeedSlider().isEnabled());
  EXPECT_FALSE(Control(ID_TIMELINE_JUMP_PERIOD)->isEnabled());
  Bind();
  for (const UINT id : {313u, 316u, 314u, 319u, 321u, 335u, 350u}) EXPECT_TRUE(Control(id)->isEnabled()) << id;
  EXPECT_TRUE(window_->SpeedSlider().isEnabled());
  EXPECT_TRUE(Control(ID_TIMELINE_JUMP_PERIOD)->isEnabled());
  Unbind();
  for (const UINT id : {313u, 316u, 314u, 319u, 321u, 335u, 350u}) EXPECT_FALSE(Control(id)->isEnabled()) << id;
  EXPECT_FALSE(window_->SpeedSlider().isEnabled());
  // A cleared window runs no command on its old player.
  window_->OnCommand(ID_TIMELINE_PLAY);
  player_->Locked([](TimelineTestPlayer& player) { EXPECT_EQ(player.plays, 0); });
}

TEST_F(CTimeLineWndTest, TheWheelStepsFramesAndAClickOnTheCurrentValueOpensTheJumpDialog) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureJumpDialog};
  std::vector<QString> shown;
  ScriptedModalRunner runner(std::chrono::seconds(10), [&](QDialog& dialog) {
    shown.push_back(dialog.objectName());
    dialog.reject();
  });
  services_->modal = &runner;
  Make();
  Bind();
  Post(CTimeLineWnd::kJumpMessage, 10);
  QWheelEvent back(QPointF(5, 5), window_->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window_.get(), &back);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 9);
  QWheelEvent forward(QPointF(5, 5), window_->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window_.get(), &forward);
  QApplication::sendEvent(window_.get(), &forward);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 11);
  EXPECT_EQ(player_->Seeks().back(), (Seek{11, 0}));
  // Over the speed slider the wheel steps frames too, and the slider stays.
  QApplication::sendEvent(&window_->SpeedSlider(), &back);
  EXPECT_EQ(window_->SeekBar().GetCursor(), 10);
  EXPECT_EQ(window_->SpeedSlider().value(), 10);

  // The label does not open the dialog; the value does.
  const QRect panel = *window_->PanelRect();
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(panel.right() - 115, panel.center().y()));
  EXPECT_TRUE(shown.empty());
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(panel.right() - 10, panel.center().y() - 5));
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("514")});
  product_->playerFeatures.clear();
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(panel.right() - 10, panel.center().y() - 5));
  EXPECT_EQ(shown.size(), 1u);

  // Alt+F4 asks the main window to close instead of closing this pane.
  QTest::keyClick(window_.get(), Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(Posted(CTimeLineWnd::kCloseKeyMessage).size(), 1u);
}

TEST_F(CTimeLineWndTest, ARefreshAfterTheSettingsChangedTakesTheNewPanelAndButtonList) {
  Make();
  Bind();
  const int plainWidth = window_->PanelRect()->width();
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  ASSERT_EQ(
      settings_->SetConditionTLButtonList(TRUE, {std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{350, 1})}),
      S_OK);
  window_->OnRefreshContent();
  EXPECT_GT(window_->PanelRect()->width(), plainWidth);
  EXPECT_EQ(ShownRow().front(), ID_TIMELINE_VOLUME);
  EXPECT_EQ(window_->PanelTexts().second, L"00:01:40;02");
}

TEST_F(CTimeLineWndTest, TheVolumeButtonOpensThePopUpWhoseClosingTurnsTheFace) {
  Make();
  Bind();
  Command(ID_TIMELINE_VOLUME);
  QWidget* popUp = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QStringLiteral("483") && top->isVisible()) popUp = top;
  ASSERT_NE(popUp, nullptr);
  const std::vector<QWidget*> faces = window_->ToolControls(ID_TIMELINE_VOLUME);
  EXPECT_TRUE(faces[0]->isVisible());
  player_->SetMute(1);
  popUp->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(faces[1]->isVisible());
  EXPECT_FALSE(faces[0]->isVisible());

  // The annotation button asks the main window.
  Command(ID_TIMELINE_ANNOTATION);
  EXPECT_EQ(Posted(CTimeLineWnd::kAnnotationMessage).size(), 1u);
}

}  // namespace
