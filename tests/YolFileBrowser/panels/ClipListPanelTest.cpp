// The list bar: the sort choice from the column table with its "Other"
// placeholder, the sort mode posted to the current view and kept, the
// clip-type choice, the keyword filter's 500 ms debounce, the commands of
// its buttons and the filter group's layout at three widths.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "SettingsFixture.h"
#include "YolFileBrowser/panels/CClipListPanel.h"
#include "YolFileBrowser/shellbase/BitmapResources.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "platform/ui/MessageBridge.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// The fixture adds this number to browserFeatures before each test, so the type choice can show.
// WithoutTheTypeFeatureTheTypeChoiceNeverShows takes it out again before it builds the bar.
constexpr INT kTypeFeature = 19;
// Written out as numbers instead of shared with the panel, so a changed message value shows up
// here as a failed test.
constexpr UINT kClipSortChanged = 0xA00A;
constexpr UINT kClipListRefresh = 40960;

class ClipListPanelTest : public SettingsFixture {
 protected:
  // The scale is fixed at 1.0 before any widget exists, because the tests compare widths in plain
  // pixels.
  ClipListPanelTest() {
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    // Built-in pictures of 36 x 40: buttons of 18 x 20, each in a colour of its own.
    previousLoader_ = SetBitmapResourceLoader([](UINT id) {
      QPixmap picture(36, 40);
      // The remainder keeps the hue within the 0 to 359 that fromHsv accepts: id 10 gives 370 %
      // 360 = 10. As 37 and 360 share no factor, two ids less than 360 apart never get the same
      // hue.
      picture.fill(QColor::fromHsv(static_cast<int>(id * 37 % 360), 120, 200));
      return picture;
    });
    product_->browserFeatures.insert(kTypeFeature);
    // The tests and the bar share this one object. A test therefore prepares a stored value before
    // MakeBar and reads back afterwards what the bar has written.
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    // A fatal ASSERT cannot be used in a constructor, so a failure here is only recorded and the
    // test body still runs.
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), columns_.ReleaseAndGetAddressOf()), S_OK);
  }
  // The frame goes in the destructor's body, while all members still exist: the bar inside it uses
  // settings_ and columns_, and the recorder writes to frameLog_.
  ~ClipListPanelTest() override {
    delete frame_;
    // Puts back the loader the constructor replaced, also after a test that installed an empty
    // one, so the next test does not inherit it.
    SetBitmapResourceLoader(previousLoader_);
  }

  // The bar in a frame that records the commands posted to it.
  CClipListPanel* MakeBar() {
    // Lets a test call MakeBar again for a fresh bar; on the first call the pointer is null and
    // delete does nothing. Control pointers taken from an earlier bar are invalid from here on.
    delete frame_;
    frame_ = new MessageRecorder(frameLog_);
    frame_->resize(1100, 60);
    bar_ = new CClipListPanel(product_.Get(), settings_, columns_.Get());
    // EXPECT instead of ASSERT, because a fatal assertion cannot leave a function that returns a
    // value.
    EXPECT_TRUE(bar_->Create(frame_, 355, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, 345));
    bar_->resize(1100, bar_->height());
    frame_->show();
    // Runs the events that showing the frame has queued, so callers measure a bar that is already
    // laid out.
    QCoreApplication::processEvents();
    return bar_;
  }
  // Needs MakeBar first, as bar_ is null until then. The view and calendar state are passed as
  // functions, so a test can change calendar_ later without linking again. Tests that leave this
  // call out check the bar without a content window.
  void Link() {
    bar_->SetContent({content_.Handle(), [this] { return view_.Handle(); }, [this] { return calendar_; },
                      [this](const std::wstring& text, platform::Event* handBack) {
                        // Text and event are stored in step, so the same index in filtered_ and
                        // handBacks_ belongs to the same filter run. The event is only recorded,
                        // never set.
                        filtered_.push_back(text);
                        handBacks_.push_back(handBack);
                        return LRESULT{0};
                      }});
  }
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (int entry = 0; entry < bar_->SortBox()->count(); ++entry) texts.push_back(bar_->SortBox()->itemText(entry));
    return texts;
  }
  // Asks the column table itself, so the expected text is not a second copy of the captions. If
  // the call fails, the failure is recorded and the text comes back as the call left it.
  std::wstring Caption(INT column, bool ascending) const {
    std::wstring text;
    if (ascending) {
      EXPECT_EQ(columns_->GetAscendingCaption(column, &text), S_OK);
    } else {
      EXPECT_EQ(columns_->GetDescendingCaption(column, &text), S_OK);
    }
    return text;
  }
  void CloseListWithoutChoice() {
    bar_->SortBox()->hidePopup();
    QCoreApplication::processEvents();
  }

  ScopedServices services_;
  BitmapResourceLoader previousLoader_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columns_;
  // Declared before the recorder that writes to it; the same order holds for the content and view
  // logs below, whose recorders are initialised from them and are destroyed first.
  std::vector<RecordedMessage> frameLog_;
  // Owned by the fixture through MakeBar and the destructor; null until the first MakeBar.
  MessageRecorder* frame_ = nullptr;
  // Not owned: the bar is created inside frame_ and goes with it.
  CClipListPanel* bar_ = nullptr;
  std::vector<RecordedMessage> contentLog_;
  MessageRecorder content_{contentLog_};
  std::vector<RecordedMessage> viewLog_;
  MessageRecorder view_{viewLog_};
  bool calendar_ = false;
  std::vector<std::wstring> filtered_;
  std::vector<platform::Event*> handBacks_;
};

}  // namespace

TEST_F(ClipListPanelTest, SortChoicesAreTheColumnTablesCaptionsWithTheirModes) {
  MakeBar();
  // The modes are listed because they do not follow from the column number: column 2 has 4 and 5,
  // column 5 has 12 and 13, column 38 has 86 and 87. Within a pair the descending mode is the
  // ascending one plus 1.
  const struct {
    INT column;
    bool ascending;
    INT mode;
  } rows[] = {{0, true, 0},   {0, false, 1},   {1, true, 2},   {1, false, 3},  {2, true, 4},
              {2, false, 5},  {5, true, 12},   {5, false, 13}, {6, true, 14},  {6, false, 15},
              {14, true, 26}, {14, false, 27}, {38, true, 86}, {38, false, 87}};
  QComboBox* box = bar_->SortBox();
  // Seven columns in two directions. The check is fatal because the loop below reads exactly 14
  // entries.
  ASSERT_EQ(box->count(), 14);
  for (int entry = 0; entry < 14; ++entry) {
    EXPECT_EQ(box->itemText(entry).toStdWString(), Caption(rows[entry].column, rows[entry].ascending)) << entry;
    EXPECT_EQ(box->itemData(entry).toInt(), rows[entry].mode) << entry;
  }
  // Two captions are also compared as literal text, since the loop would not notice a wrong
  // caption that the table and the box share.
  EXPECT_EQ(box->itemText(0), QStringLiteral("Title (ascending order)"));
  EXPECT_EQ(box->itemText(3), QStringLiteral("Recording date (most recent)"));
  EXPECT_EQ(box->currentIndex(), 0) << "the stored mode 0 is selected";
}

TEST_F(ClipListPanelTest, AChoiceIsPostedToTheCurrentViewAndKept) {
  MakeBar();
  Link();
  bar_->SortBox()->setCurrentIndex(3);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it to
  // act as the user.
  emit bar_->SortBox()->activated(3);
  // The message is posted, not sent, and reaches the recorder only when events are processed.
  QCoreApplication::processEvents();
  ASSERT_EQ(viewLog_.size(), 1u);
  EXPECT_EQ(viewLog_[0].message, kClipSortChanged);
  EXPECT_EQ(viewLog_[0].wParam, 3u);
  EXPECT_EQ(settings_->GetSortType(), 3);

  // Replaces the links of Link: the view function now returns a null handle, and the calendar and
  // filter functions are empty.
  bar_->SetContent({content_.Handle(), [] { return HWND{}; }, {}, {}});
  bar_->SortBox()->setCurrentIndex(5);
  emit bar_->SortBox()->activated(5);
  QCoreApplication::processEvents();
  EXPECT_EQ(viewLog_.size(), 1u) << "no current view: nothing posted";
  EXPECT_EQ(settings_->GetSortType(), 5) << "the mode is still kept";
}

TEST_F(ClipListPanelTest, AModeWithoutEntryShowsOtherWhichAlwaysCarriesThatMode) {
  // Must be stored before MakeBar. Mode 24 is not among the 14 modes of the table, so a 15th entry
  // appears to stand for it.
  settings_->SetSortType(24);
  MakeBar();
  Link();
  CClipListPanelSortBox* box = bar_->SortBox();
  ASSERT_EQ(box->count(), 15);
  EXPECT_EQ(box->currentText(), QStringLiteral("Other"));
  EXPECT_EQ(box->SelectedMode(), std::optional<INT>(24));

  box->showPopup();
  EXPECT_EQ(box->count(), 14) << "the placeholder cannot be picked while the list is open";
  EXPECT_EQ(box->findText(QStringLiteral("Other")), -1);
  CloseListWithoutChoice();
  EXPECT_EQ(box->count(), 15);
  EXPECT_EQ(box->currentText(), QStringLiteral("Other"));
  EXPECT_EQ(box->SelectedMode(), std::optional<INT>(24)) << "back with the mode it stands for, not 0";

  // The handler is called directly, as if the closed list had reported a selection. It has to take
  // 24 from the placeholder that was removed and put back, or the stored mode would change without
  // a choice.
  bar_->OnCbnSelchangeSort();
  QCoreApplication::processEvents();
  EXPECT_EQ(settings_->GetSortType(), 24);
  ASSERT_FALSE(viewLog_.empty());
  EXPECT_EQ(viewLog_.back().wParam, 24u);

  // A report header's mode without entry reuses the one placeholder.
  bar_->SelectSortMode(40);
  EXPECT_EQ(box->count(), 15);
  EXPECT_EQ(box->SelectedMode(), std::optional<INT>(40));
  EXPECT_EQ(settings_->GetSortType(), 40);
  bar_->SelectSortMode(13);
  // Counted from 0, mode 13 is entry 7 of the list: column 5, descending. With a real entry
  // selected, the box no longer depends on the placeholder.
  EXPECT_EQ(box->currentIndex(), 7);
  EXPECT_EQ(settings_->GetSortType(), 13);
}

TEST_F(ClipListPanelTest, SortingIsDisabledWhileACalendarViewIsCurrent) {
  MakeBar();
  Link();
  // The third pass shows that sorting is switched off again after it was on. The change in
  // calendar_ takes effect at UpdateControlStates, which asks the function given in Link.
  for (bool calendar : {true, false, true}) {
    calendar_ = calendar;
    bar_->UpdateControlStates();
    EXPECT_EQ(bar_->SortBox()->isEnabled(), !calendar);
  }
}

TEST_F(ClipListPanelTest, KeystrokesWithinTheDelayFilterOnceWithTheWholeText) {
  MakeBar();
  Link();
  // The three key presses follow each other without a pause, well inside one delay.
  QTest::keyClicks(bar_->FilterBox(), QStringLiteral("k n"));
  EXPECT_TRUE(filtered_.empty()) << "nothing before the delay";
  ASSERT_TRUE(QTest::qWaitFor([this] { return !filtered_.empty(); }, kWaitCapMs));
  // After the first run two more delays pass, because a second run left over from an earlier
  // keystroke would come within one delay.
  QTest::qWait(2 * kKeywordFilterDelayMs);
  ASSERT_EQ(filtered_.size(), 1u) << "three keystrokes, one filter run";
  EXPECT_EQ(filtered_[0], L"k n") << "the text as typed";
  // A run started by the timer has nobody waiting for it, so it carries no event.
  EXPECT_EQ(handBacks_[0], nullptr);
  EXPECT_FALSE(bar_->FilterTimerRunning());
}

TEST_F(ClipListPanelTest, TheClearButtonEmptiesTheFilterAndIsOffWithoutText) {
  MakeBar();
  Link();
  auto* clear = static_cast<CBmpButton*>(bar_->Control(CClipListPanel::kClearFilter));
  bar_->UpdateControlStates();
  EXPECT_FALSE(clear->isEnabled());
  // Qt's click() does nothing on a disabled button, so no timer may start here.
  clear->click();
  EXPECT_FALSE(bar_->FilterTimerRunning()) << "clearing an empty box does nothing";

  bar_->FilterBox()->setText(QStringLiteral("knee"));
  bar_->UpdateControlStates();
  EXPECT_TRUE(clear->isEnabled());
  // The first run has to be over before the box is cleared. Otherwise both changes would fall into
  // one delay and only the empty text would be filtered.
  ASSERT_TRUE(QTest::qWaitFor([this] { return filtered_.size() == 1; }, kWaitCapMs));
  clear->click();
  EXPECT_TRUE(bar_->FilterBox()->text().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([this] { return filtered_.size() == 2; }, kWaitCapMs));
  EXPECT_EQ(filtered_[1], L"") << "the full list returns";
}

TEST_F(ClipListPanelTest, TheFrameFiltersWithItsHandBackEvent) {
  MakeBar();
  platform::Event done(platform::Event::ResetMode::Manual);
  bar_->ApplyFilterText(&done);
  // A wait of 0 does not block, so the event must already be set when ApplyFilterText returns. It
  // is a manual-reset event and stays set, which is why the second half compares only the pointer.
  EXPECT_TRUE(done.Wait(0) == WAIT_OBJECT_0) << "without a content window the waiter is still released";

  Link();
  bar_->FilterBox()->setText(QStringLiteral("hip"));
  bar_->ApplyFilterText(&done);
  // No events are processed in between: the filter function has to run inside ApplyFilterText
  // itself, without the delay that typing has.
  ASSERT_FALSE(filtered_.empty());
  EXPECT_EQ(filtered_.back(), L"hip");
  EXPECT_EQ(handBacks_.back(), &done);
}

TEST_F(ClipListPanelTest, TheTypeChoiceStartsAtAllClipsAndRefreshesTheList) {
  // A stored filter other than "all" is set before MakeBar, to show that building the bar
  // overwrites it with -1.
  settings_->SetClipTypeFilter(0x20000);
  MakeBar();
  Link();
  QComboBox* types = bar_->TypeBox();
  ASSERT_EQ(types->count(), 3);
  EXPECT_EQ(types->currentText(), QStringLiteral("All clips"));
  EXPECT_EQ(settings_->GetClipTypeFilter(), -1) << "every start shows all clip types";

  const struct {
    // Entry 0 comes last, so that -1 is a real change from 0x20000 and not the value from the
    // start.
    int entry;
    INT filter;
  } cases[] = {{1, 0x50000}, {2, 0x20000}, {0, -1}};
  for (const auto& c : cases) {
    contentLog_.clear();
    types->setCurrentIndex(c.entry);
    emit types->activated(c.entry);
    QCoreApplication::processEvents();
    EXPECT_EQ(settings_->GetClipTypeFilter(), c.filter);
    ASSERT_EQ(contentLog_.size(), 1u);
    EXPECT_EQ(contentLog_[0].message, kClipListRefresh);
  }
}

TEST_F(ClipListPanelTest, ButtonsPostTheirCommandsToTheMainWindow) {
  MakeBar();
  EXPECT_EQ(bar_->Control(CClipListPanel::kIconView)->toolTip(), QStringLiteral("Display clips in icon view"));
  EXPECT_TRUE(bar_->FilterBox()->toolTip().contains(QStringLiteral("(AND search: \"A B\", OR search: \"A | B\")\n")));
  EXPECT_FALSE(bar_->acceptDrops()) << "dragged clips cannot be dropped on the bar";
  // Link is not called, since these commands go to the frame and need no content window. The show
  // and hide buttons share one command, which therefore has to switch the panel either way.
  const struct {
    UINT id;
    WPARAM command;
  } cases[] = {{CClipListPanel::kShowPresets, 32773},     {CClipListPanel::kHidePresets, 32773},
               {CClipListPanel::kIconView, 32801},        {CClipListPanel::kThumbListView, 32800},
               {CClipListPanel::kReportView, 32979},      {CClipListPanel::kCalendarMonthView, 33035},
               {CClipListPanel::kCalendarDayView, 33033}, {CClipListPanel::kCalendarReportView, 33054}};
  for (const auto& c : cases) {
    frameLog_.clear();
    // One button of the presets pair is hidden at this point; click() still works, because Qt only
    // asks whether the button is enabled.
    static_cast<CBmpButton*>(bar_->Control(c.id))->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(frameLog_.size(), 1u) << c.id;
    EXPECT_EQ(frameLog_[0].message, WM_COMMAND);
    EXPECT_EQ(frameLog_[0].wParam, c.command);
  }
}

TEST_F(ClipListPanelTest, OneOfThePresetsPanelButtonsShowsInOnePlace) {
  for (INT panelShown : {0, 1}) {
    // Set before MakeBar, which builds a new bar on each pass.
    settings_->SetCatalogPanelShow(panelShown);
    MakeBar();
    QCoreApplication::processEvents();
    QWidget* show = bar_->Control(CClipListPanel::kShowPresets);
    QWidget* hide = bar_->Control(CClipListPanel::kHidePresets);
    EXPECT_EQ(hide->geometry(), show->geometry());
    EXPECT_EQ(show->isVisibleTo(bar_), panelShown == 0);
    EXPECT_EQ(hide->isVisibleTo(bar_), panelShown != 0);
  }
}

class ClipListPanelWidthTest : public ClipListPanelTest, public testing::WithParamInterface<int> {};

TEST_P(ClipListPanelWidthTest, NarrowingHidesTheTypeGroupAndTheFilterLabelByTheirRules) {
  MakeBar();
  const int width = GetParam();
  QWidget* label = bar_->Control(CClipListPanel::kFilterLabel);
  QWidget* typeLabel = bar_->Control(CClipListPanel::kTypeLabel);
  QWidget* clear = bar_->Control(CClipListPanel::kClearFilter);
  // Taken at the full width, before the resize, as the limit that a visible filter label must stay
  // right of.
  const int viewRight = bar_->Control(CClipListPanel::kCalendarReportView)->geometry().right();
  bar_->resize(width, bar_->height());
  QCoreApplication::processEvents();
  SaveScreenshot(*bar_);
  // QRect::right() is the last pixel inside, so at width 700 it is 699 and needs the added 1.
  EXPECT_EQ(clear->geometry().right() + 1, width) << "the group stays at the right edge";
  EXPECT_EQ(typeLabel->isVisibleTo(bar_), bar_->TypeBox()->isVisibleTo(bar_));
  if (width >= 1100) {
    EXPECT_TRUE(label->isVisibleTo(bar_));
    EXPECT_TRUE(bar_->TypeBox()->isVisibleTo(bar_));
  } else {
    EXPECT_FALSE(bar_->TypeBox()->isVisibleTo(bar_)) << "the type group goes when the filter box reaches it";
  }
  // The label may be hidden at a narrow width; its position counts only while it shows.
  if (label->isVisibleTo(bar_)) {
    EXPECT_GT(label->x(), viewRight);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, ClipListPanelWidthTest, testing::Values(1100, 700, 560));

TEST_F(ClipListPanelTest, WithoutTheTypeFeatureTheTypeChoiceNeverShows) {
  // Removed after the settings were loaded but before the bar is built.
  product_->browserFeatures.erase(kTypeFeature);
  MakeBar();
  // 1400 is wider than the frame, so lack of room cannot be what hides the choice.
  for (int width : {1400, 1100, 700}) {
    bar_->resize(width, bar_->height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar_->TypeBox()->isVisibleTo(bar_)) << width;
    EXPECT_FALSE(bar_->Control(CClipListPanel::kTypeLabel)->isVisibleTo(bar_)) << width;
  }
}

TEST_F(ClipListPanelTest, WithoutPictureResourcesTheButtonsAreDrawnAtTheirSize) {
  // Must come before MakeBar, so that the buttons find no picture and take their own 20 x 24
  // instead of the 18 x 20 of the fixture's pictures.
  SetBitmapResourceLoader({});
  MakeBar();
  SaveScreenshot(*bar_);
  for (UINT id :
       {CClipListPanel::kShowPresets, CClipListPanel::kHidePresets, CClipListPanel::kThumbnailSize,
        CClipListPanel::kIconView, CClipListPanel::kThumbListView, CClipListPanel::kReportView,
        CClipListPanel::kCalendarMonthView, CClipListPanel::kCalendarDayView, CClipListPanel::kCalendarReportView})
    EXPECT_EQ(bar_->Control(id)->size(), QSize(20, 24)) << id;
  QWidget* clear = bar_->Control(CClipListPanel::kClearFilter);
  EXPECT_EQ(clear->size(), QSize(24, 24));
  bar_->UpdateControlStates();
  const QImage disabled = clear->grab().toImage();
  bar_->FilterBox()->setText(QStringLiteral("x"));
  // Setting the text alone is not relied on to enable the button; UpdateControlStates brings its
  // state up to date before the second picture is taken.
  bar_->UpdateControlStates();
  EXPECT_NE(clear->grab().toImage(), disabled) << "the clear button shows when it can be used";
}
