// The timeline window's commands against the test player: the speed steps
// from pause and while playing, playback and its repeat bit, section
// playback by the nearest-section rule, jumps and frame steps, the 3D views
// (22985 is none), the IN and OUT buttons by product, undo and redo
// through the history, the audio channel menu and commands by the file's
// channels, the still image overlay target, a failing still with its
// centred error box, the layout commands, the speed slider, the jump
// period and the tips.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <set>

#include "ChannelReader.h"
#include "JovFilePlayer/frame/controls/CBmpMenuButton.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "TimelineWndFixture.h"
#include "common/ui/CDarkSliderCtrl.h"

namespace {

using Level = RecordingLogWriter::Level;
using Seek = TimelineTestPlayer::Seek;

class TimelineCommandsTest : public TimelineWndFixture {
 protected:
  void SetUp() override {
    player_->tracks = {{{0, 3000, Movie()}}, {{0, 3000, Movie()}}};
    Make();
    Bind();
  }
  INT Speed() {
    INT speed = 0;
    player_->GetPlaySpeed(&speed);
    return speed;
  }
  INT Mode() {
    INT mode = 0;
    player_->GetMode(&mode);
    return mode;
  }
  void Pause() {
    player_->Locked([](TimelineTestPlayer& player) { player.playState = PlayState_Paused; });
  }
  INT Cursor() const { return static_cast<INT>(window_->SeekBar().GetCursor()); }
  // Opens the seek bar's menu over a frame of a track.
  QMenu* MenuAt(INT track, INT frame) {
    CMarkedSeekBar& bar = window_->SeekBar();
    return window_->OpenSeekBarContextMenu(
        bar.mapToGlobal(QPoint(bar.PixelOf(frame), bar.Geometry().RowTop(track) + bar.Geometry().rowHeight / 2)));
  }
  static QMenu* SubMenu(QMenu& menu, const QString& name) {
    for (QAction* action : menu.actions())
      if (action->menu() && action->menu()->objectName() == name) return action->menu();
    return nullptr;
  }
  static std::vector<UINT> Ids(const QMenu& menu) {
    std::vector<UINT> ids;
    for (QAction* action : menu.actions()) ids.push_back(action->isSeparator() ? 0 : action->data().toUInt());
    return ids;
  }
  static QAction* Item(QMenu& menu, UINT id) {
    for (QAction* action : menu.actions())
      if (!action->isSeparator() && action->data().toUInt() == id) return action;
    return nullptr;
  }
};

TEST_F(TimelineCommandsTest, SpeedStepsStartFromPauseAndMoveAlongTheirListsWhilePlaying) {
  struct Case {
    UINT command;
    std::vector<INT> speeds;  // after each press, the first from pause
  };
  const Case cases[] = {
      {ID_TIMELINE_REWIND, {450, 400, 401, 402, 403, 403}},
      {ID_TIMELINE_FAST_FORWARD, {250, 200, 201, 202, 203, 203}},
      {ID_TIMELINE_SHUTTLE_BACK, {2, 450, 400}},
      {ID_TIMELINE_SHUTTLE_FORWARD, {1, 250, 200}},
      {ID_TIMELINE_JOG, {103, 102, 101, 100, 1, 250, 200, 201, 202, 203, 203}},
      {ID_TIMELINE_JOG_REVERSE, {303, 302, 301, 300, 2, 450}},
  };
  for (const Case& test : cases) {
    Pause();
    mainMessages_.clear();
    std::vector<INT> speeds;
    for (std::size_t press = 0; press < test.speeds.size(); ++press) {
      Command(test.command);
      speeds.push_back(Speed());
    }
    EXPECT_EQ(speeds, test.speeds) << test.command;
    // Each step tells the frame's speed indicator that the speed changed.
    EXPECT_EQ(Posted(CTimeLineWnd::kSpeedIndicatorMessage), std::vector<WPARAM>(test.speeds.size(), 1)) << test.command;
  }
  // Jog backward while playing forward at 1/16 turns to backward 1/16.
  Pause();
  Command(ID_TIMELINE_JOG);
  ASSERT_EQ(Speed(), 103);
  Command(ID_TIMELINE_JOG_REVERSE);
  EXPECT_EQ(Speed(), 303);
}

TEST_F(TimelineCommandsTest, PlayRepeatAndPauseSetTheRepeatBitAndClearSegmentPlay) {
  player_->SetMode(PlayerMode_SegmentPlay | PlayerMode_PauseOnSeek);
  player_->AddInOut(1, 2);
  Command(ID_TIMELINE_REPEAT);
  EXPECT_EQ(Mode(), PlayerMode_Loop | PlayerMode_PauseOnSeek);
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_TRUE(player.sections.empty());
    EXPECT_EQ(player.playState, PlayState_Playing);
  });
  Command(ID_TIMELINE_PAUSE);
  Command(ID_TIMELINE_PLAY);
  EXPECT_EQ(Mode(), PlayerMode_PauseOnSeek);
  EXPECT_EQ(Speed(), PlaySpeed_Forward);
  Command(ID_TIMELINE_REPEAT_PAUSE);
  EXPECT_EQ(Mode(), PlayerMode_Loop | PlayerMode_PauseOnSeek);
  Command(ID_TIMELINE_PLAY_PAUSE);
  EXPECT_EQ(Mode(), PlayerMode_PauseOnSeek);
  player_->Locked([](TimelineTestPlayer& player) {
    // Play, pause (only pauses), play, toggle to pause, toggle to play.
    EXPECT_EQ(player.pauses, (std::vector<INT>{0, 1, 1}));
    EXPECT_EQ(player.playState, PlayState_Playing);
  });
  EXPECT_EQ(Posted(CTimeLineWnd::kSpeedIndicatorMessage), (std::vector<WPARAM>{0, 0, 0, 0, 0}));
}

TEST_F(TimelineCommandsTest, SectionPlaybackTakesTheSelectedTracksRangesAndTheNearestSectionToTheFrame) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureSegmentPlay};
  AddRange(0, 100, 260);
  AddRange(0, 300, 400);
  AddRange(1, 1000, 1100);
  // The user dragged the later range to the top of the list.
  ASSERT_EQ(model_->MoveInOut(0, 1, 0), S_OK);
  Command(ID_TIMELINE_PLAY_IN_OUT);
  player_->Locked([](TimelineTestPlayer& player) {
    // In the list's order, of the first selected track only.
    EXPECT_EQ(player.sections, (std::vector<std::pair<INT, INT>>{{300, 400}, {100, 260}}));
    EXPECT_EQ(player.mode & PlayerMode_SegmentPlay, PlayerMode_SegmentPlay);
  });
  // Between the two: an IN 10 frames ahead wins over an OUT 30 back.
  player_->SetCurrentFrame(290, 0);
  Command(ID_TIMELINE_REPEAT_CURRENT_IN_OUT);
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.sections, (std::vector<std::pair<INT, INT>>{{300, 400}}));
    EXPECT_EQ(player.mode & PlayerMode_Loop, PlayerMode_Loop);
  });
  EXPECT_EQ(player_->Seeks().back(), (Seek{290, 0}));
  // An OUT 10 back wins over an IN 30 ahead.
  player_->SetCurrentFrame(270, 0);
  Command(ID_TIMELINE_PLAY_CURRENT_IN_OUT);
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.sections, (std::vector<std::pair<INT, INT>>{{100, 260}}));
    EXPECT_EQ(player.mode & PlayerMode_Loop, 0);
  });
  // Without the feature the player plays on through the segments' gaps.
  product_->playerFeatures.clear();
  Command(ID_TIMELINE_PLAY_IN_OUT);
  EXPECT_EQ(Mode() & PlayerMode_SegmentPlay, 0);
}

TEST_F(TimelineCommandsTest, JumpsAndFrameStepsStayOnTheTimeline) {
  ASSERT_EQ(settings_->SetTimelineJumpPeriodSec(10), S_OK);
  const auto moveTo = [&](INT frame) { window_->OnMessage(CTimeLineWnd::kJumpMessage, static_cast<WPARAM>(frame), 0); };
  struct Case {
    INT from;
    UINT command;
    INT to;
  };
  // Ten seconds at 29.97 fps are 300 frames.
  const Case cases[] = {
      {100, ID_TIMELINE_JUMP_BACKWARD, 0},    {1000, ID_TIMELINE_JUMP_BACKWARD, 700},
      {1000, ID_TIMELINE_JUMP_FORWARD, 1300}, {2800, ID_TIMELINE_JUMP_FORWARD, 2999},
      {2699, ID_TIMELINE_JUMP_FORWARD, 2999}, {2698, ID_TIMELINE_JUMP_FORWARD, 2998},
      {0, ID_TIMELINE_PREV_FRAME, 0},         {5, ID_TIMELINE_PREV_FRAME, 4},
      {2999, ID_TIMELINE_NEXT_FRAME, 2999},   {5, ID_TIMELINE_NEXT_FRAME, 6},
      {1500, ID_TIMELINE_JUMP_BEGIN, 0},      {1500, ID_TIMELINE_JUMP_END, 2999},
  };
  for (const Case& test : cases) {
    moveTo(test.from);
    Command(test.command);
    EXPECT_EQ(Cursor(), test.to) << test.from << " " << test.command;
    EXPECT_EQ(player_->Seeks().back(), (Seek{test.to, 0})) << test.from << " " << test.command;
  }
  // The mark jumps visit range edges and the files' ends.
  AddRange(0, 400, 900);
  moveTo(500);
  Command(ID_TIMELINE_NEXT_MARK);
  EXPECT_EQ(Cursor(), 900);
  Command(ID_TIMELINE_PREV_MARK);
  EXPECT_EQ(Cursor(), 400);
  Command(ID_TIMELINE_PREV_MARK);
  EXPECT_EQ(Cursor(), 0);
}

// Before the only range, setting an IN adds a range there and changing the
// IN moves that range's IN: the products with the change-point buttons
// swap which of the two the face runs and which the drop-down offers.
TEST_F(TimelineCommandsTest, TheInAndOutButtonsFacesAndDropDownsRunTheEditOfTheProduct) {
  struct Case {
    std::set<INT> features;
    UINT button;
    UINT offered;
    bool faceAdds;
  };
  for (const Case& test : {Case{{}, ID_TIMELINE_SET_IN, ID_TIMELINE_MOVE_IN, true},
                           Case{{CTimeLineWnd::kFeatureChangeInOut}, ID_TIMELINE_MOVE_IN, ID_TIMELINE_SET_IN, false}}) {
    for (const bool face : {true, false}) {
      product_->playerFeatures = test.features;
      Make();
      Bind();
      AddRange(0, 500, 700);
      window_->OnMessage(CTimeLineWnd::kJumpMessage, 300, 0);
      const std::vector<QWidget*> buttons = window_->ToolControls(test.button);
      ASSERT_EQ(buttons.size(), 1u) << test.button;
      auto* button = static_cast<CBmpMenuButton*>(buttons[0]);
      QMenu* dropDown = button->Menu();
      ASSERT_NE(dropDown, nullptr);
      ASSERT_EQ(Ids(*dropDown), std::vector<UINT>{test.offered});
      window_->UpdateCommandUI();
      if (face)
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, button->height() / 2));
      else
        Item(*dropDown, test.offered)->trigger();
      const bool adds = face == test.faceAdds;
      ASSERT_EQ(model_->GetInOutCount(0), adds ? 2 : 1) << test.button << (face ? " face" : " drop-down");
      // The range that ends at 700 keeps its IN only when a new one was added.
      INT inOfOld = -1;
      for (INT index = 0; index < model_->GetInOutCount(0); ++index) {
        IN_OUT_W_IMAGE_INFO_PTR range;
        ASSERT_EQ(model_->GetInOut(0, index, range), S_OK);
        if (range->out == 700) inOfOld = range->in;
      }
      EXPECT_EQ(inOfOld, adds ? 500 : 300) << test.button << (face ? " face" : " drop-down");
    }
  }
}

TEST_F(TimelineCommandsTest, ThreeDViewCommandsNameATrackAndAViewAnd22985NamesNone) {
  for (const UINT command : {22970u, 22974u, 22975u, 22984u, 22985u, 22986u, 22990u}) Command(command);
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.views3D, (std::vector<std::pair<INT, INT>>{{0, 0}, {0, 4}, {1, 0}, {2, 4}, {3, 0}, {3, 4}}));
  });
}

TEST_F(TimelineCommandsTest, UndoAndRedoFollowTheHistoryOfTheEdits) {
  const auto enabled = [&](UINT id) {
    platform::ui::CommandState state{false, false};
    return window_->OnUpdateCommand(id, state) && state.enabled;
  };
  EXPECT_FALSE(enabled(ID_TIMELINE_UNDO));
  window_->OnMessage(CTimeLineWnd::kJumpMessage, 100, 0);
  Command(ID_TIMELINE_SET_IN);
  window_->OnMessage(CTimeLineWnd::kJumpMessage, 200, 0);
  Command(ID_TIMELINE_SET_OUT);
  ASSERT_EQ(model_->GetInOutCount(0), 1);
  EXPECT_TRUE(enabled(ID_TIMELINE_UNDO));
  EXPECT_FALSE(enabled(ID_TIMELINE_REDO));
  // Split at the cursor inside the range, then undo it step by step.
  window_->OnMessage(CTimeLineWnd::kJumpMessage, 150, 0);
  EXPECT_TRUE(enabled(ID_TIMELINE_SPLIT_IN_OUT));
  Command(ID_TIMELINE_SPLIT_IN_OUT);
  EXPECT_EQ(model_->GetInOutCount(0), 2);
  Command(ID_TIMELINE_UNDO);
  EXPECT_EQ(model_->GetInOutCount(0), 1);
  EXPECT_TRUE(enabled(ID_TIMELINE_REDO));
  Command(ID_TIMELINE_REDO);
  EXPECT_EQ(model_->GetInOutCount(0), 2);
  EXPECT_FALSE(enabled(ID_TIMELINE_REDO));
  while (enabled(ID_TIMELINE_UNDO)) Command(ID_TIMELINE_UNDO);
  EXPECT_EQ(model_->GetInOutCount(0), 0);
  // Outside any range there is nothing to split.
  EXPECT_FALSE(enabled(ID_TIMELINE_SPLIT_IN_OUT));
}

TEST_F(TimelineCommandsTest, TheAudioChannelMenuOffersOnePairForEachTwoChannelsOfTheFileUnderThePoint) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureAudioChannels};
  struct Case {
    INT channels;
    std::vector<UINT> items;
  };
  const Case cases[] = {
      {1, {33020}}, {2, {33020}}, {4, {33020, 33021}}, {6, {33020, 33021, 33022}}, {8, {33020, 33021, 33022, 33023}}};
  for (const Case& test : cases) {
    platform::ComPtr<ChannelReader> reader(new ChannelReader(test.channels, true));
    player_->Locked([&](TimelineTestPlayer& player) {
      player.tracks = {{{0, 3000, platform::ComPtr<IRovaFileReader>(reader.Get())}}};
    });
    QMenu* menu = MenuAt(0, 1500);
    ASSERT_NE(menu, nullptr);
    QMenu* channels = SubMenu(*menu, QStringLiteral("AudioChannel"));
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(channels->isEnabled());
    std::vector<UINT> expected = test.items;
    expected.insert(expected.end(), {0, ID_TIMELINE_CHANNEL_MAPPING});
    EXPECT_EQ(Ids(*channels), expected) << test.channels;
    // Mode 0 passes the audio as it is: the first pair is checked.
    EXPECT_TRUE(Item(*channels, 33020)->isChecked()) << test.channels;
    menu->close();
  }

  // Choosing 5/6ch routes those channels to the outputs and makes the player read again.
  platform::ComPtr<ChannelReader> reader(new ChannelReader(6, true));
  player_->Locked([&](TimelineTestPlayer& player) {
    player.tracks = {{{0, 3000, platform::ComPtr<IRovaFileReader>(reader.Get())}}};
    player.modesSet.clear();
  });
  MenuAt(0, 1500)->close();
  Command(33022);
  EXPECT_EQ(reader->map.mode, 1);
  EXPECT_EQ(std::vector<BYTE>(reader->map.sourceBits, reader->map.sourceBits + 8),
            (std::vector<BYTE>{0x10, 0x20, 0, 0, 0, 0, 0, 0}));
  player_->Locked([](TimelineTestPlayer& player) { EXPECT_EQ(player.modesSet.size(), 1u); });
  QMenu* menu = MenuAt(0, 1500);
  QMenu* channels = SubMenu(*menu, QStringLiteral("AudioChannel"));
  EXPECT_TRUE(Item(*channels, 33022)->isChecked());
  EXPECT_FALSE(Item(*channels, 33020)->isChecked());
  menu->close();

  // A file without a channel map: nothing checked, the commands do nothing.
  platform::ComPtr<ChannelReader> plain(new ChannelReader(2, false));
  player_->Locked([&](TimelineTestPlayer& player) {
    player.tracks = {{{0, 3000, platform::ComPtr<IRovaFileReader>(plain.Get())}}};
  });
  menu = MenuAt(0, 1500);
  channels = SubMenu(*menu, QStringLiteral("AudioChannel"));
  EXPECT_FALSE(Item(*channels, 33020)->isChecked());
  menu->close();
  Command(33020);
  EXPECT_EQ(plain->writes, 0);

  // Below the tracks the sub-menu is there but disabled; without feature 18 it is gone.
  CMarkedSeekBar& bar = window_->SeekBar();
  menu =
      window_->OpenSeekBarContextMenu(bar.mapToGlobal(QPoint(bar.PixelOf(1500), bar.Geometry().MarkerBandTop() + 3)));
  EXPECT_FALSE(SubMenu(*menu, QStringLiteral("AudioChannel"))->isEnabled());
  menu->close();
  product_->playerFeatures.clear();
  menu = MenuAt(0, 1500);
  EXPECT_EQ(SubMenu(*menu, QStringLiteral("AudioChannel")), nullptr);
  menu->close();
}

TEST_F(TimelineCommandsTest, ChannelMappingPausesAndOpensTheDialogOnTheFileUnderTheLastMenu) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureAudioChannels};
  std::vector<QString> shown;
  ScriptedModalRunner runner(std::chrono::seconds(10), [&](QDialog& dialog) {
    shown.push_back(dialog.objectName());
    dialog.reject();
  });
  services_->modal = &runner;
  // Before any menu there is no file to map.
  Command(ID_TIMELINE_CHANNEL_MAPPING);
  EXPECT_TRUE(shown.empty());
  player_->Locked([](TimelineTestPlayer& player) { player.playState = PlayState_Playing; });
  MenuAt(0, 1500)->close();
  Command(ID_TIMELINE_CHANNEL_MAPPING);
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("508")});
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.playState, PlayState_Paused);
    EXPECT_EQ(player.pauses, std::vector<INT>{0});
  });
}

TEST_F(TimelineCommandsTest, TheStillImageOverlayIsOfferedInsideARangeAndPostsItsTrackAndFrame) {
  product_->playerFeatures = {CTimeLineWnd::kFeatureImageOverlays};
  AddRange(0, 500, 700);
  QMenu* menu = MenuAt(0, 600);
  QAction* overlay = Item(*menu, ID_TIMELINE_STILL_OVERLAY);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->isEnabled());
  const INT frame = static_cast<INT>(window_->SeekBar().FrameAt(window_->SeekBar().PixelOf(600)));
  overlay->trigger();
  menu->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(PostedTo(mainMessages_, CTimeLineWnd::kStillOverlayMessage).size(), 1u);
  EXPECT_EQ(PostedTo(mainMessages_, CTimeLineWnd::kStillOverlayMessage)[0].wParam, 0u);
  EXPECT_EQ(PostedTo(mainMessages_, CTimeLineWnd::kStillOverlayMessage)[0].lParam, frame);

  // Outside the range it is disabled and stores no target.
  menu = MenuAt(0, 900);
  EXPECT_FALSE(Item(*menu, ID_TIMELINE_STILL_OVERLAY)->isEnabled());
  menu->close();
  Command(ID_TIMELINE_STILL_OVERLAY);
  EXPECT_EQ(PostedTo(mainMessages_, CTimeLineWnd::kStillOverlayMessage).size(), 1u);
  // No separator is left first, last or doubled.
  const std::vector<UINT> ids = Ids(*MenuAt(0, 900));
  EXPECT_NE(ids.front(), 0u);
  EXPECT_NE(ids.back(), 0u);
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_FALSE(ids[i] == 0 && ids[i - 1] == 0);
}

TEST_F(TimelineCommandsTest, AStillThatCannotBeMadeIsLoggedAndShownInTheCentredErrorBox) {
  boxes_.Answer(IDOK);
  boxes_.Answer(IDOK);
  Command(ID_TIMELINE_SAVE_STILL);
  Command(ID_TIMELINE_SAVE_ALL_STILLS);
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  for (const platform::ui::MessageBoxRequest& box : boxes_.Requests()) {
    EXPECT_EQ(box.text, L"Failed to create still image");
    EXPECT_EQ(box.caption, L"Error");
    EXPECT_EQ(box.style, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(box.centred);
    EXPECT_EQ(box.owner, platform::ui::HandleOf(window_.get()));
  }
  EXPECT_EQ(log_->Count(Level::Error, L"Failed to create still image"), 2);
}

TEST_F(TimelineCommandsTest, TheStillMenuOffersEachTrackByItsChannelName) {
  player_->tracks = {{{0, 3000, Movie()}}, {{0, 1000, Movie()}}};
  Bind();
  QMenu* still = window_->ButtonMenu(4);
  ASSERT_EQ(still->actions().size(), 3);
  EXPECT_EQ(still->actions()[0]->text(), QStringLiteral("Save a still image of Endoscope"));
  EXPECT_EQ(still->actions()[1]->text(), QStringLiteral("Save a still image of "));
  EXPECT_EQ(still->actions()[2]->data().toUInt(), ID_TIMELINE_SAVE_ALL_STILLS);
  // Track 1 has no frame past its file.
  window_->OnMessage(CTimeLineWnd::kJumpMessage, 2000, 0);
  window_->UpdateCommandUI();
  EXPECT_TRUE(still->actions()[0]->isEnabled());
  EXPECT_FALSE(still->actions()[1]->isEnabled());
  EXPECT_TRUE(still->actions()[2]->isEnabled());
  Unbind();
  EXPECT_EQ(still->actions().size(), 1);
}

TEST_F(TimelineCommandsTest, LayoutCommandsGoToThePreviewAndTheCurrentLayoutIsChecked) {
  Command(ID_TIMELINE_LAYOUT_MAIN);
  const std::vector<RecordedMessage> sent = PostedTo(previewMessages_, WM_COMMAND);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wParam, ID_TIMELINE_LAYOUT_MAIN);
  EXPECT_EQ(sent[0].lParam, reinterpret_cast<LPARAM>(platform::ui::HandleOf(window_.get())));
  struct Case {
    INT layout;
    UINT checked;
  };
  for (const Case& test : {Case{0x10000000, 343}, Case{2, 344}, Case{17, 345}, Case{35, 346}, Case{64, 0}}) {
    player_->SetLayout(test.layout);
    for (UINT id = ID_TIMELINE_LAYOUT_EQUAL; id <= ID_TIMELINE_LAYOUT_SELECTED; ++id) {
      platform::ui::CommandState state{false, false};
      ASSERT_TRUE(window_->OnUpdatePreviewLayout(id, state));
      EXPECT_TRUE(state.enabled);
      EXPECT_EQ(state.checked, id == test.checked) << test.layout << " " << id;
    }
  }
}

TEST_F(TimelineCommandsTest, TheSpeedSliderShuttlesAndReleasingItPausesAndCentresIt) {
  CDarkSliderCtrl& slider = window_->SpeedSlider();
  ASSERT_TRUE(slider.isEnabled());
  ASSERT_EQ(slider.value(), 10);
  slider.setSliderPosition(2);
  slider.triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(Speed(), 401);
  EXPECT_EQ(Posted(CTimeLineWnd::kSpeedIndicatorMessage).back(), 1u);
  slider.setSliderPosition(18);
  slider.triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(Speed(), 201);
  QTest::mouseRelease(&slider, Qt::LeftButton);
  EXPECT_EQ(slider.value(), 10);
  player_->Locked([](TimelineTestPlayer& player) {
    EXPECT_EQ(player.pauses.back(), 0);
    EXPECT_EQ(player.playState, PlayState_Paused);
  });
}

TEST_F(TimelineCommandsTest, TheJumpPeriodComboShowsItsUnitsAndWritesTheSetting) {
  QComboBox& combo = window_->JumpPeriodCombo();
  ASSERT_EQ(combo.count(), 9);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("1 second"));
  EXPECT_EQ(combo.itemText(5), QStringLiteral("5 minute"));
  EXPECT_EQ(combo.itemText(8), QStringLiteral("1 hour"));
  combo.activated(6);
  EXPECT_EQ(settings_->GetTimelineJumpPeriodSec(), 600);
  // A window made later shows the stored period; an unknown one shows the first.
  Make();
  EXPECT_EQ(window_->JumpPeriodCombo().currentData().toInt(), 600);
  ASSERT_EQ(settings_->SetTimelineJumpPeriodSec(7), S_OK);
  Make();
  EXPECT_EQ(window_->JumpPeriodCombo().currentIndex(), 0);
}

TEST_F(TimelineCommandsTest, TipsNameTheButtonAndItsKey) {
  EXPECT_EQ(window_->ToolTipText(ID_TIMELINE_PAUSE), L"Pause (K)");
  EXPECT_EQ(window_->ToolTipText(ID_TIMELINE_SET_IN), L"Set to IN point (I)");
  EXPECT_EQ(window_->ToolTipText(ID_TIMELINE_VOLUME), L"Volume");
  EXPECT_EQ(Control(ID_TIMELINE_REWIND)->toolTip(), QStringLiteral("Rewind"));
}

}  // namespace
