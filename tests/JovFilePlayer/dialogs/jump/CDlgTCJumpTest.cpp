// The jump dialog run as the timeline runs it, through the modal runner,
// on a fake timeline player and the real player settings.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "JovFilePlayer/dialogs/jump/CDlgTCJump.h"
#include "JovFilePlayer/timeline/timecodeedit/CTimeCodeEdit.h"
#include "RovaTool.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBox.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Checks that the jump dialog opens on the player's current position and that accepting it seeks
// the player to the typed time code. SetUp prepares settings and video info for 29.97 fps with a
// frame field, drop-frame numbers and display mode 0; a test changes what it needs, puts the
// player at a frame and calls Run. Run builds a new dialog each time, and the tests then read the
// fake player's frame and seek flags.
class CDlgTCJumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(CreateRovaVideoInfo(player_->videoInfo.ReleaseAndGetAddressOf(), nullptr), S_OK);
    SetRate(30000, 1001);
    // Far beyond the largest target in these tests, 270000, so the end of the timeline does not
    // limit a jump.
    player_->totalFrames = 10'000'000;
    ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
    ASSERT_EQ(settings_->SetTcDropFrame(1), S_OK);
    ASSERT_EQ(settings_->SetDisplayTimecodeMode(0), S_OK);
  }
  // Needs the video info to exist, so SetUp calls it only after creating that. A new rate has to
  // be set before Run.
  void SetRate(INT numerator, INT denominator) {
    player_->videoInfo->SetFrameRate(RovaMakePair(numerator, denominator));
  }
  // Runs the dialog with the script; its DoModal result.
  int Run(INT offset, const std::function<void(CDlgTCJump&)>& script) {
    // The cast holds because the jump dialog is the only one run through this runner.
    ScriptedModalRunner runner(std::chrono::seconds(5),
                               [&](QDialog& dialog) { script(static_cast<CDlgTCJump&>(dialog)); });
    services_->modal = &runner;
    CDlgTCJump dialog(nullptr, player_.Get(), settings_.Get(), offset);
    return dialog.DoModal();
  }
  // Buttons carry their decimal id as object name; an id that is not there gives nullptr.
  static QPushButton* Button(QDialog& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }

  ScopedServices services_;
  // Has to be declared before product_, whose initializer reads this folder's path; members are
  // initialized in the order of declaration.
  TemporaryFolder data_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
};

TEST_F(CDlgTCJumpTest, ItStartsWithThePositionSelectedAndOkMovesThePlayerThere) {
  // The first minute uses up the frames 0 to 1799. Drop-frame then skips the numbers 00 and 01, so
  // frame 1800 reads 00:01:00;02.
  player_->currentFrame = 1800;
  const int result = Run(0, [&](CDlgTCJump& dialog) {
    CTimeCodeEdit& edit = dialog.TimeCodeEdit();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Timecode jump"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("514"));
    EXPECT_EQ(edit.objectName(), QStringLiteral("1070"));
    EXPECT_EQ(edit.text(), QStringLiteral("00:01:00;02"));
    EXPECT_EQ(edit.selectedText(), edit.text()) << "the whole text is selected";
    EXPECT_TRUE(edit.IsFormatted());
    EXPECT_EQ(CutControls(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog);
    // The digits replace the selected text and need no separators.
    QTest::keyClicks(&edit, "00100000");
    Button(dialog, IDOK)->click();
  });
  EXPECT_EQ(result, IDOK);
  // Ten minutes are 10 * 1800 = 18000 numbers, less two dropped in each of nine minutes: 18000 -
  // 18 = 17982.
  EXPECT_EQ(player_->currentFrame, 17982);
  EXPECT_EQ(player_->lastSeekFlags, 0);
}

TEST_F(CDlgTCJumpTest, ReturnInTheEditJumpsAndEscapeDoesNotCloseTheDialog) {
  player_->currentFrame = 17982;
  const int result = Run(0, [&](CDlgTCJump& dialog) {
    CTimeCodeEdit& edit = dialog.TimeCodeEdit();
    EXPECT_EQ(edit.text(), QStringLiteral("00:10:00;00"));
    // Escape is sent to the edit and to the dialog, since either could handle it.
    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(&edit, "00010000");
    QTest::keyClick(&edit, Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  // The time code is converted without being refused: 1800 less the 2 dropped numbers is 1798, the
  // frame that reads 00:00:59;28.
  EXPECT_EQ(player_->currentFrame, 1798) << "00:01:00;00 names a dropped number";
}

TEST_F(CDlgTCJumpTest, CancelLeavesThePlayerWhereItWas) {
  player_->currentFrame = 1800;
  const int result = Run(0, [&](CDlgTCJump& dialog) {
    QTest::keyClicks(&dialog.TimeCodeEdit(), "00100000");
    Button(dialog, IDCANCEL)->click();
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(player_->currentFrame, 1800);
  // The frame alone could not tell a missing seek from a seek to the same place; the flags still
  // hold their value from before the first seek.
  EXPECT_EQ(player_->lastSeekFlags, -1) << "never moved";
}

TEST_F(CDlgTCJumpTest, TheSettingsShapeTheEditAndTheJump) {
  // An hour in frames at 30 fps, so it fits only the cases with that rate.
  const INT hour = 30 * 3600;
  // In the first two cases 23:00 plus two hours is 25:00, shown as 01:00 in mode 1 and as 25:00 in
  // mode 2. In the last, frame 7259 is halved to 3629, 29 past the minute; with four dropped
  // numbers that reads ;33, and back it gives 3629 * 2 = 7258.
  const struct {
    INT numerator, denominator, mode, counterFrame, offset, position;
    const char* shown;
    const char* typed;
    INT target;
  } cases[] = {
      // From 23:00 on a 24-hour clock: 00:30 is the next day.
      {30, 1, 1, 1, 23 * hour, 2 * hour, "01:00:00:00", "00300000", 90 * 60 * 30},
      {30, 1, 2, 1, 23 * hour, 2 * hour, "25:00:00:00", "25300000", 150 * 60 * 30},
      // No frame field: the first frame of the typed second.
      {30, 1, 0, 0, 0, 1815, "00:01:00", "000102", 62 * 30},
      // Drop-frame is for rates over 1001 only.
      {25, 1, 0, 1, 0, 1800, "00:01:12:00", "00011210", 1810},
      {120000, 1001, 0, 1, 0, 7259, "00:01:00;33", "00010033", 7258},
  };
  // The drop-frame setting stays on from SetUp for all cases, so where no numbers are dropped it
  // is the rate that decides.
  for (const auto& c : cases) {
    SetRate(c.numerator, c.denominator);
    ASSERT_EQ(settings_->SetDisplayTimecodeMode(c.mode), S_OK);
    ASSERT_EQ(settings_->SetRcCounterFrame(c.counterFrame), S_OK);
    player_->currentFrame = c.position;
    const int result = Run(c.offset, [&](CDlgTCJump& dialog) {
      EXPECT_EQ(dialog.TimeCodeEdit().text(), QString::fromLatin1(c.shown)) << c.typed;
      QTest::keyClicks(&dialog.TimeCodeEdit(), c.typed);
      Button(dialog, IDOK)->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(player_->currentFrame, c.target) << c.typed;
  }
}

}  // namespace
