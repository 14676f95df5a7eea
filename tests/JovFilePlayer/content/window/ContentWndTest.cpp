// The content window over an opened three-track content: its three tabs,
// the tab switches of the in/out and marker messages under both settings,
// the preset choice passed between the tabs, the refresh after a settings
// change, the hidden video tab, and that clearing keeps no reference.

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "FakeClipServices.h"
#include "FakeExporter.h"
#include "InOutListFixture.h"
#include "JovFilePlayer/content/clipinfo/CClipInfoView.h"
#include "JovFilePlayer/content/infotab/CTabClipInfo.h"
#include "JovFilePlayer/content/inouttab/CTabInOut.h"
#include "JovFilePlayer/content/stilltab/CTabStill.h"
#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/lists/inout/CInOutListModel.h"
#include "JovFilePlayer/lists/still/CStillListModel.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/References.h"
#include "support/Screenshot.h"

using platform::ComPtr;

namespace {

// Runs the content window through the sequence a frame would: the constructor makes the marker
// manager, the file manager and the clip data, Open builds and shows the window, and Bind hands it
// the content. The tests then act through posted messages, the preset boxes or direct calls, and
// read the result back from the tabs and from the shared model and marker manager. Open has to
// come first, since the other helpers that touch the window use window_ without a null check.
class ContentWndTest : public InOutListFixture {
 protected:
  // EXPECT is used here because the ASSERT macros return from the function they stand in, which a
  // constructor does not allow.
  ContentWndTest() {
    EXPECT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                  platform::WideFromPath(folder_.File("Stills")), L"clip", player_.Get(), 0),
              S_OK);
    // The reader factory refuses with E_NOTIMPL, so no file reader ever comes out of it.
    files_ = std::make_shared<CTimeLineFileManager>(log_.Get(), product_.Get(), settings_.Get(), L"clip", player_.Get(),
                                                    std::vector<std::wstring>{L"A"},
                                                    [](IRovaFileReader**) { return E_NOTIMPL; });
    // SYSTEMTIME holds the weekday in its third field, so the 3 there means Wednesday and the 4
    // after it is the day of the month.
    source_->recordStartTime = SYSTEMTIME{2026, 3, 3, 4, 5, 6, 7, 0};
    services_clip_->comment = L"first comment";
  }
  // The body of a destructor runs before the members are destroyed, so the window goes while the
  // managers and the clip data it may still hold are alive. Deleting null does nothing, which
  // covers a test that never called Open.
  ~ContentWndTest() override { delete window_; }

  // Returns void because ASSERT needs that. Waiting for the exposure means that later visibility
  // checks and screenshots deal with a window that is really on screen.
  void Open(const JovExporterList& exporters = {}) {
    window_ = new CContentWnd(log_.Get(), product_.Get(), settings_.Get(), std::make_shared<_JOV_USER_ROLE>(),
                              services_clip_.Get(), nullptr, exporters, nullptr, nullptr, nullptr, nullptr);
    window_->resize(420, 480);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  // May be called again on the same window without clearing it first; the video tab test does so
  // to change only the flag.
  void Bind(BOOL showVideoTab = TRUE) {
    window_->SetContent(L"/media/clips/clip", nullptr, source_, player_.Get(), model_, markers_.Get(), files_, 30000,
                        1001, 0, {}, showVideoTab);
  }
  // The message goes through the queue instead of straight into a handler, so nothing has happened
  // until events are processed. The second round picks up what handling the first one leaves
  // queued.
  void Post(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    platform::ui::PostMessage(platform::ui::HandleOf(window_), message, wParam, lParam);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // Asks the marker manager itself, so a test can tell a preset that really reached it from one
  // that only shows in a combo box.
  INT MarkerPreset() const { return platform::QueryAs<IJovMarkerManager3>(markers_.Get())->GetCurrentPreset(); }
  int StillRows() const { return window_->StillTab()->List()->Model()->rowCount(); }

  ComPtr<IJovMarkerManager> markers_;
  std::shared_ptr<CTimeLineFileManager> files_;
  std::shared_ptr<_SOURCE_INFO> source_ = std::make_shared<_SOURCE_INFO>();
  ComPtr<FakeClipServices> services_clip_ = FakeClipServices::Create();
  // Null until Open; the fixture owns it and deletes it in its destructor.
  CContentWnd* window_ = nullptr;
};

// The index getters are compared with the fixed positions as well as the captions, because the
// other tests use the plain numbers 0, 1 and 2 for the tabs.
TEST_F(ContentWndTest, ThreeTabsInTheirOrderAndTheBoundContentOnEach) {
  Open();
  Bind();
  ASSERT_EQ(window_->count(), 3);
  EXPECT_EQ(window_->tabText(0), QStringLiteral("Still image"));
  EXPECT_EQ(window_->tabText(1), QStringLiteral("Video - A"));
  EXPECT_EQ(window_->tabText(2), QStringLiteral("Information"));
  EXPECT_EQ(window_->StillIndex(), 0);
  EXPECT_EQ(window_->InOutIndex(), 1);
  EXPECT_EQ(window_->ClipInfoIndex(), 2);
  // isAncestorOf accepts the tab at whatever depth inside its page, so a wrapping widget around it
  // does not matter.
  EXPECT_TRUE(window_->widget(0)->isAncestorOf(window_->StillTab()));
  EXPECT_TRUE(window_->widget(1)->isAncestorOf(window_->InOutTab()));
  EXPECT_TRUE(window_->widget(2)->isAncestorOf(window_->ClipInfoTab()));
  // The comment was put into the clip services by the fixture's constructor; finding it in the
  // page shows that the binding read it from there.
  EXPECT_NE(window_->ClipInfoTab()->View()->Page().find("first comment"), std::string::npos);
  for (int index = 0; index < 3; ++index) {
    window_->setCurrentIndex(index);
    QCoreApplication::processEvents();
    SaveScreenshot(*window_, std::to_string(index));
  }
}

TEST_F(ContentWndTest, EveryControlOfTheTabsIsShownWholeInTheColumnOfTheFramesFirstSize) {
  // Frames and an exporter are supplied before the window is bound, so that the video tab has
  // something to export and its export controls can be checked at the end.
  player_->totalFrames = 900;
  const ComPtr<FakeExporter> exporter = FakeExporter::Create(L"Movie", GUID_NULL, {});
  Open({ComPtr<IJovExporter>(exporter.Get())});
  // The content column of the player at its first size, 800 x 600.
  window_->resize(300, 472);
  Bind();
  QCoreApplication::processEvents();
  // A tab widget shows one page at a time, so each tab is made current and laid out before its
  // controls are measured. An empty list means that none is cut.
  for (int index = 0; index < window_->count(); ++index) {
    SCOPED_TRACE(window_->tabText(index).toStdString());
    window_->setCurrentIndex(index);
    QCoreApplication::processEvents();
    EXPECT_EQ(CutControls(*window_), std::vector<std::string>{});
    SaveScreenshot(*window_, std::to_string(index));
  }
  const CTabInOut* video = window_->InOutTab();
  // The loop ends on the last tab, so the video page is hidden by now and isVisible would be
  // false. isVisibleTo asks whether the control would show once its tab does.
  EXPECT_TRUE(video->ExporterCombo()->isVisibleTo(video));
  EXPECT_TRUE(video->ExportButton()->isVisibleTo(video));
  EXPECT_TRUE(video->ExportButton()->isEnabled());
}

// Every case starts on tab 2, so an expected 2 means that no switch took place. Only wParam 1
// together with the setting switched on moves the window: to 1 for a range, to 0 for a marker.
TEST_F(ContentWndTest, RangeAndMarkerMessagesSwitchTheTabOnlyWhenAddedAndAsked) {
  Open();
  Bind();
  struct Case {
    UINT message;
    WPARAM wParam;
    bool switchOn;
    int expected;
  };
  const Case cases[] = {
      {WM_INOUT_CHANGED, 1, true, 1},        {WM_INOUT_CHANGED, 0, true, 2},
      {WM_INOUT_CHANGED, 1, false, 2},       {WM_INOUT_CHANGED, 0, false, 2},
      {WM_MARKER_LIST_CHANGED, 1, true, 0},  {WM_MARKER_LIST_CHANGED, 0, true, 2},
      {WM_MARKER_LIST_CHANGED, 1, false, 2}, {WM_MARKER_LIST_CHANGED, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message << " wParam " << c.wParam << " switch " << c.switchOn);
    // The settings change after the content was bound, so the cases pass only if the window looks
    // at them when the message arrives and not once at binding.
    ASSERT_EQ(settings_->SetChangeTabPageInOut(c.switchOn ? 1 : 0), S_OK);
    ASSERT_EQ(settings_->SetChangeTabPageStill(c.switchOn ? 1 : 0), S_OK);
    window_->setCurrentIndex(2);
    Post(c.message, c.wParam);
    EXPECT_EQ(window_->currentIndex(), c.expected);
  }
}

TEST_F(ContentWndTest, ARangeMessageMovesTheListToTheSelectedTrackAndItsTotal) {
  Open();
  Bind();
  player_->firstSelectedTrack = 2;
  AddRange(2, 100, 400);
  // wParam 0 asks for no tab switch, yet the list has to follow the player to track 2 and the
  // total line has to match the list's new summary.
  Post(WM_INOUT_CHANGED, 0);
  EXPECT_EQ(window_->InOutTab()->List()->Model()->Track(), 2);
  EXPECT_EQ(window_->InOutTab()->TotalLine()->text().toStdWString(),
            L"Total " + window_->InOutTab()->List()->GetSummaryText());
  window_->ClearContent();
  // Track 0 differs from the 2 the list stands on, so a window that still read the player after
  // clearing would be caught here.
  player_->firstSelectedTrack = 0;
  Post(WM_INOUT_CHANGED, 1);
  EXPECT_EQ(window_->InOutTab()->List()->Model()->Track(), 2) << "no player bound: the list stays";
}

// The video tab names the current track as the timeline header does: the
// channel's name, or "CH %d" where the channel has none.
TEST_F(ContentWndTest, TheVideoTabsCaptionNamesTheSelectedTrack) {
  Open();
  const int tab = window_->InOutIndex();
  EXPECT_EQ(window_->tabText(tab), QStringLiteral("Video")) << "nothing bound";
  Bind();
  EXPECT_EQ(window_->tabText(tab), QStringLiteral("Video - A"));
  // Tracks count from 0 and the fallback caption from 1, so index 2 reads CH 3.
  player_->firstSelectedTrack = 2;
  // Called directly, since changing the field on the test player notifies nobody.
  window_->InOutTab()->UpdateTitle();
  EXPECT_EQ(window_->tabText(tab), QStringLiteral("Video - CH 3"));
  window_->ClearContent();
  EXPECT_EQ(window_->tabText(tab), QStringLiteral("Video"));
}

TEST_F(ContentWndTest, AMarkerMessageRereadsTheStillList) {
  Open();
  Bind();
  // The test compares with the count before, so it does not depend on how many rows the list
  // starts with.
  const int before = StillRows();
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 1, 0, 40, L"", 0, -1), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 1, 0, 80, L"", 0, -1), S_OK);
  // wParam 0 shows that rereading the list does not depend on the flag that allows the tab switch.
  Post(WM_MARKER_LIST_CHANGED, 0);
  EXPECT_EQ(StillRows(), before + 2);
}

TEST_F(ContentWndTest, APresetChosenOnOneTabIsSelectedOnTheOther) {
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  Open();
  Bind();
  QComboBox* still = window_->StillTab()->PresetCombo();
  QComboBox* inOut = window_->InOutTab()->PresetCombo();
  still->setCurrentIndex(3);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
  // signal is sent by hand.
  emit still->activated(3);
  // Moved on the sending tab without telling anyone: a choice echoed back to it would select 3 there again.
  still->setCurrentIndex(5);
  // More rounds than the passing of one choice takes elsewhere in these tests, so that a late echo
  // to the sender would still arrive before the check.
  for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(still->currentIndex(), 5);
  EXPECT_EQ(inOut->currentIndex(), 3);
  EXPECT_EQ(model_->GetCurrentPreset(), 3);
  EXPECT_EQ(MarkerPreset(), 3);

  // The same in the other direction; the still tab, left on 5, has to come to 4.
  inOut->setCurrentIndex(4);
  emit inOut->activated(4);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(still->currentIndex(), 4);
  EXPECT_EQ(MarkerPreset(), 4);
  EXPECT_EQ(model_->GetCurrentPreset(), 4);

  // Another window's handle is ignored.
  Post(WM_TRACK_PRESET_CHANGED, reinterpret_cast<WPARAM>(platform::ui::HandleOf(window_)), 1);
  // The message carried preset 1, so a box that had accepted it would now show 1 in place of 4.
  EXPECT_EQ(still->currentIndex(), 4);
  EXPECT_EQ(inOut->currentIndex(), 4);
}

TEST_F(ContentWndTest, RefreshAfterTheSettingsChangedResetsPresetsAndRebuildsThePage) {
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  Open();
  Bind();
  // Added while the first preset is current, so it belongs to preset 0 and drops out of the list
  // once preset 2 is chosen below.
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 1, 0, 40, L"", 0, -1), S_OK);
  QComboBox* still = window_->StillTab()->PresetCombo();
  still->setCurrentIndex(2);
  emit still->activated(2);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(model_->GetCurrentPreset(), 2);
  // Changed without a message, so the page can show it only by being built again.
  services_clip_->comment = L"changed elsewhere";
  // Counted under preset 2. After the return to preset 0 the marker added above is listed again,
  // hence one row more.
  const int before = StillRows();

  ASSERT_EQ(settings_->SetUseMultiEditingPreset(0), S_OK);
  // Switching the setting off is not enough by itself; this call brings both boxes, the model and
  // the marker manager back to preset 0.
  window_->RefreshTabs();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(still->currentIndex(), 0);
  EXPECT_EQ(window_->InOutTab()->PresetCombo()->currentIndex(), 0);
  EXPECT_EQ(model_->GetCurrentPreset(), 0);
  EXPECT_EQ(MarkerPreset(), 0);
  EXPECT_EQ(StillRows(), before + 1) << "the list shows the first preset's marker again";
  EXPECT_NE(window_->ClipInfoTab()->View()->Page().find("changed elsewhere"), std::string::npos);
}

// The second binding follows the first with no clearing between them, so a hidden tab must not
// stay hidden for the next content. The tab keeps index 1 while hidden.
TEST_F(ContentWndTest, TheVideoTabFollowsTheShowFlagOfEachContent) {
  Open();
  Bind(FALSE);
  EXPECT_FALSE(window_->isTabVisible(1));
  Bind(TRUE);
  EXPECT_TRUE(window_->isTabVisible(1));
}

TEST_F(ContentWndTest, ClearingReleasesEveryObjectTheContentGave) {
  Open();
  // Counted after the window exists but before it has content, so references held from its
  // construction are part of the baseline.
  const ULONG playerBefore = References(player_.Get());
  const ULONG markersBefore = References(markers_.Get());
  const long modelBefore = model_.use_count();
  const long filesBefore = files_.use_count();
  const long sourceBefore = source_.use_count();
  Bind();
  // These checks show that binding does take references; without them the equal counts after
  // clearing would prove nothing.
  EXPECT_GT(References(player_.Get()), playerBefore);
  EXPECT_GT(References(markers_.Get()), markersBefore);
  EXPECT_GT(model_.use_count(), modelBefore);
  EXPECT_GT(files_.use_count(), filesBefore);
  window_->ClearContent();
  // Lets queued work that might still hold a reference finish before the counts are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(References(player_.Get()), playerBefore);
  EXPECT_EQ(References(markers_.Get()), markersBefore);
  EXPECT_EQ(model_.use_count(), modelBefore);
  EXPECT_EQ(files_.use_count(), filesBefore);
  EXPECT_EQ(source_.use_count(), sourceBefore);
  // The clip section must be gone from the page too, not just the objects behind it.
  EXPECT_EQ(window_->ClipInfoTab()->View()->Page().find("[Clip]"), std::string::npos);
}

}  // namespace
