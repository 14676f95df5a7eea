// The list bar and the operation panel inside a started main frame: both
// are linked with the content window both ways, the bar's filter reaches
// the content window's keyword filter, the sort choice follows the content
// window's current view, and the panel's operations reach the content
// window's handlers.

#include <QComboBox>
#include <QLineEdit>

#include "MainFrameFixture.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/panels/CClipListPanel.h"
#include "YolFileBrowser/panels/CTargetPanel.h"
#include "YolFileBrowser/presetpanel/CDropTargetButton.h"

namespace {

// A frame started past the empty-library prompt.
class ClipListPanelFrameTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetCheckNoCatalog(0);
  }
};

}  // namespace

TEST_F(ClipListPanelFrameTest, BothPanelsAreLinkedWithTheContentWindow) {
  CMainFrame* frame = Start(L"");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->ContentWnd(), nullptr);
  EXPECT_EQ(frame->ContentWnd()->ClipListPanel(), frame->ListBar());
  EXPECT_EQ(frame->ContentWnd()->TargetPanel(), frame->TargetPanel());
  Close(frame);
}

TEST_F(ClipListPanelFrameTest, TheFilterTextReachesTheContentWindowsKeywordFilter) {
  CMainFrame* frame = Start(L"");
  ASSERT_NE(frame, nullptr);
  // Leaving a preset empties the filter box, so the text is filtered at once
  // rather than after the delay.
  frame->ListBar()->FilterBox()->setText(QStringLiteral("knee"));
  platform::Event done(platform::Event::ResetMode::Manual);
  frame->ListBar()->ApplyFilterText(&done);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"Keyword filtering : 4 characters"), 1);
  EXPECT_EQ(done.Wait(0), WAIT_OBJECT_0) << "the content window hands the event back";
  Close(frame);
}

TEST_F(ClipListPanelFrameTest, SortingFollowsWhetherTheCurrentViewIsACalendar) {
  CMainFrame* frame = Start(L"");
  ASSERT_NE(frame, nullptr);
  const struct {
    UINT command;
    bool calendar;
  } cases[] = {
      {kCmdCalendarMonthView, true}, {32801, false}, {33033, true}, {32979, false}, {33054, true}, {32800, false}};
  for (const auto& c : cases) {
    frame->ContentWnd()->OnCommand(c.command);
    QCoreApplication::processEvents();
    frame->ListBar()->UpdateControlStates();
    EXPECT_EQ(frame->ListBar()->SortBox()->isEnabled(), !c.calendar) << c.command;
  }
  Close(frame);
}

TEST_F(ClipListPanelFrameTest, OperationsReachTheContentWindowAndNeedASelection) {
  CMainFrame* frame = Start(L"");
  ASSERT_NE(frame, nullptr);
  CTargetPanel* panel = frame->TargetPanel();
  panel->UpdateControlStates();
  for (UINT id : {kTargetButtonPlayer, kTargetButtonCopy, kTargetButtonDelete})
    EXPECT_FALSE(panel->OperationButton(id)->isEnabled()) << "nothing selected: " << id;

  panel->OnCommand(kTargetButtonConvert);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return log_->Count(RecordingLogWriter::Level::Info, L"convert button pushed") == 1; }, kWaitCapMs));
  Close(frame);
}
