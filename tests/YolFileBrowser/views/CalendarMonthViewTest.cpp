// The calendar month view over a clip document with a holiday calendar:
// screenshots of month pages checked at the computed day-number boxes and
// count badges, an empty month between two recorded ones, day-wide
// selection, the date keys and the hand-over by check sum between the
// month and day views.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <limits>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/views/calendar/CClipCalendarDateView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarMonthView.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"

using platform::ComPtr;
using namespace std::chrono_literals;

namespace {

// The colour of the whole thumbnail strip. Every channel is 200, which White() below does not
// accept, so a picture can't pass for a white digit.
constexpr QRgb kPictureGrey = 0xFFC8C8C8;

// Sets up a month view about 1000 by 700 pixels on a document whose holidays, thumbnails and
// current date are fixed. A test fills it through Clips() or WinterClips(), paints with Shot(),
// and then finds days by DayCell() and NumberBox(), which follow the current scroll position.
class CalendarMonthViewTest : public SettingsFixture {
 protected:
  // The holiday file is written through a temporary stream, which closes at the end of its
  // statement, so the file is complete before the document is given the folder.
  CalendarMonthViewTest() {
    // New Year's Day (a Monday) and a Saturday in March.
    std::ofstream(holidays_.Path() / "holidays.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                                                        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240101\r\nEND:VEVENT\r\n"
                                                        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240309\r\nEND:VEVENT\r\n"
                                                        "END:VCALENDAR\r\n";
    product_->browserThumbnailFolder = platform::Utf8ToWide(thumbnails_.Path().string());
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    // Icon badges would be drawn over the thumbnails, where the tests compare exact pixels.
    settings_->SetDisplayClipIconBadge(0);
    settings_->SetDisplayNewIconBadge(0);
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, nullptr, holidays_.Path());
    // A fixed current date keeps the screenshots independent of the clock, and June 2030 lies
    // outside the months they show.
    doc_->today = [] { return SYSTEMTIME{2030, 6, 0, 15, 0, 0, 0, 0}; };
    view_ = static_cast<CClipCalendarMonthView*>(CreateClipView(
        "ClipCalendarMonthView", &content_, product_.Get(), doc_, settings_, nullptr, log_.Get(), mainFrame_.Handle()));
    // The extra width makes room for the scroll bar, so that about 1000 pixels remain for the
    // month pages.
    content_.resize(1000 + view_->verticalScrollBar()->sizeHint().width() + 4, 700);
    view_->setGeometry(content_.rect());
    content_.show();
    view_->show();
    // Twelve 16:9 frames in one row. They share one colour, so it doesn't matter which frame a
    // tile shows.
    QImage strip(12 * 400, 225, QImage::Format_RGB32);
    strip.fill(kPictureGrey);
    EXPECT_TRUE(strip.save(QString::fromStdString((thumbnails_.Path() / "strip.png").string())));
  }

  // A clip per date, check sums 1, 2, ... in the order given; nullopt is undated.
  void Clips(const std::vector<std::optional<SYSTEMTIME>>& dates) {
    auto clips = std::make_shared<ClipList>();
    LONG checkSum = 0;
    for (const auto& date : dates) {
      ClipDoubleSpec spec;
      // As long as the dates are given in sorted order, a clip's check sum is its index plus one.
      // The tests below use indices for selection, focus and anchor, and check sums for the
      // hand-over.
      spec.checkSum = ++checkSum;
      spec.rawRecordDate = date;
      // Just the file name matches the strip the constructor saved; the folder to look in comes
      // from browserThumbnailFolder.
      spec.record.multipleThumbnail = L"/recordings/thumbs/strip.png";
      spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
      clips->push_back(MakeClipDouble(spec));
    }
    view_->SetClipDoc(clips, TRUE);
    view_->RefreshClips();
    // The scroll bar comes or goes: the client width settles before anything is measured.
    QCoreApplication::processEvents();
  }
  // Three clips on 10 January, one on 20 January and two on 9 March 2024; February has none.
  void WinterClips() {
    // Indices 0 to 2 are 10 January, 3 is 20 January, 4 and 5 are 9 March. The check sums are one
    // higher.
    Clips({Date(2024, 1, 10, 9), Date(2024, 1, 10, 10), Date(2024, 1, 10, 11), Date(2024, 1, 20), Date(2024, 3, 9, 8),
           Date(2024, 3, 9, 9)});
  }

  // repaint() draws at once. Several tests drop the picture and call this so that the view has
  // painted at its present scroll position before they click or query it.
  QImage Shot() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }
  // Day d's cell of block k in client coordinates.
  QRect DayCell(int block, int day) {
    // The geometry places blocks on one long page, so the scroll position is subtracted to get
    // client coordinates. The result is valid until the next scroll or resize.
    const CalendarMonthGeometry geometry = view_->MonthGeometry();
    const QRect blockRect = geometry.Block(block).translated(0, -view_->verticalScrollBar()->value());
    return geometry.DayCell(geometry.Grid(blockRect), view_->FirstMonth().Plus(block), day);
  }
  QRect NumberBox(int block, int day) { return view_->DayNumberBox(DayCell(block, day)); }
  // True if one pixel of the area passes the test. QRect's bottom() and right() are the last
  // pixels inside, hence the <=. An empty area gives false.
  static bool Has(const QImage& shot, const QRect& area, const std::function<bool(QColor)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (test(shot.pixelColor(x, y))) return true;
    return false;
  }
  // The limits leave room for smoothed glyph edges. Red needs low green and blue, so a white digit
  // doesn't count as red.
  static bool Red(QColor c) { return c.red() > 200 && c.green() < 120 && c.blue() < 120; }
  static bool White(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

  TemporaryFolder holidays_;
  TemporaryFolder thumbnails_;
  std::shared_ptr<CBrowserSetting> settings_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  // The logs are declared before the recorders that take them, since members are initialised in
  // declaration order and destroyed in reverse.
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  CClipCalendarMonthView* view_ = nullptr;
};

}  // namespace

TEST_F(CalendarMonthViewTest, MadeByNameBeforeTheDayView) {
  EXPECT_EQ(view_->objectName(), "ClipCalendarMonthView");
  EXPECT_EQ(view_->property("controlId").toInt(), 354);
  const auto kinds = ClipViewKinds();
  // Gives an iterator into the list, so the comparisons below check the order in which the kinds
  // are listed.
  const auto position = [&](std::string_view name) {
    return std::find_if(kinds.begin(), kinds.end(), [&](const ClipViewKind& kind) { return kind.windowName == name; });
  };
  EXPECT_EQ(position("ClipCalendarMonthView")->viewType, 4);
  EXPECT_LT(position("ClipIconView"), position("ClipCalendarMonthView"));
  EXPECT_LT(position("ClipCalendarMonthView"), position("ClipCalendarDateView"));
}

TEST_F(CalendarMonthViewTest, JanuaryPageWithAHolidaySundaysAndCountBadges) {
  WinterClips();
  // The page count runs from the first dated month to the last and includes empty months between
  // them. The block numbers in these tests rely on that.
  ASSERT_EQ(view_->BlockCount(), 3) << "January to March, February empty";
  EXPECT_EQ(view_->FirstMonth().month, 1);
  const QImage shot = Shot();
  SaveScreenshot(*view_);

  // 1 January: a holiday on a Monday; 7 January: a Sunday; 6 January: a plain Saturday.
  EXPECT_TRUE(Has(shot, NumberBox(0, 1), Red));
  EXPECT_TRUE(Has(shot, NumberBox(0, 7), Red));
  EXPECT_FALSE(Has(shot, NumberBox(0, 6), Red));
  EXPECT_TRUE(Has(shot, NumberBox(0, 6), White));
  // Half of the grid's 0x43 (67) is 33. The point one pixel inside the corner lies clear of the
  // digits.
  EXPECT_NEAR(shot.pixelColor(NumberBox(0, 6).topLeft() + QPoint(1, 1)).red(), 0x43 / 2, 2)
      << "the box halves the grid's grey";

  // The day with three clips: its picture and a count badge; one clip has none.
  const QRect tenth = DayCell(0, 10);
  const QRect picture = CalendarMonthGeometry::TileIn(tenth);
  // Taken near the picture's top, because the count badge covers the middle of its lower edge.
  EXPECT_EQ(shot.pixel(picture.center().x(), picture.top() + 2), kPictureGrey);
  // One pixel row near the picture's bottom. Where the badge crosses it, the picture's 200 is
  // halved to 100.
  const QRect pictureRow(picture.left(), picture.bottom() - 1, picture.width(), 1);
  EXPECT_TRUE(Has(shot, pictureRow, [](QColor c) { return std::abs(c.red() - 0xC8 / 2) <= 2; })) << "the count badge";
  EXPECT_EQ(shot.pixel(picture.left() + 1, picture.bottom() - 1), kPictureGrey) << "centred, not as wide as the cell";
  // The 16:9 picture is lower than its cell, so a strip of grid grey is left beneath it. The badge
  // reaches down into that strip and halves its 0x43 too.
  EXPECT_NEAR(shot.pixelColor(tenth.center().x(), tenth.bottom() - 1).red(), 0x43 / 2, 2)
      << "down to the cell's bottom";
  const QRect twentieth = CalendarMonthGeometry::TileIn(DayCell(0, 20));
  EXPECT_EQ(shot.pixel(twentieth.center().x(), twentieth.bottom() - 1), kPictureGrey) << "no badge for one clip";
  EXPECT_EQ(shot.pixelColor(DayCell(0, 11).center()), QColor(0x43, 0x43, 0x43)) << "a day without clips";
}

TEST_F(CalendarMonthViewTest, AnEmptyFebruaryBetweenRecordedMonths) {
  WinterClips();
  // Each month's page is as high as the viewport, so block n starts at n times that height.
  view_->verticalScrollBar()->setValue(view_->viewport()->height());
  const QImage shot = Shot();
  SaveScreenshot(*view_);
  // 2024 is a leap year, so day 29 must have its own numbered cell.
  for (int day : {1, 15, 29}) {
    EXPECT_TRUE(Has(shot, NumberBox(1, day), White)) << "February " << day << " is numbered";
    EXPECT_EQ(shot.pixelColor(DayCell(1, day).center()), QColor(0x43, 0x43, 0x43));
  }
  EXPECT_EQ(view_->firstPartlyVisible, -1) << "no day with clips";
  // Check sum 5 is index 4, the first clip of 9 March.
  EXPECT_EQ(view_->GetTopClipCheckSum(), 5) << "the empty month hands over the next recorded clip";
}

TEST_F(CalendarMonthViewTest, MarchPageWithAHolidayOnASaturday) {
  WinterClips();
  view_->verticalScrollBar()->setValue(2 * view_->viewport()->height());
  const QImage shot = Shot();
  SaveScreenshot(*view_);
  EXPECT_TRUE(Has(shot, NumberBox(2, 9), Red)) << "a holiday on a Saturday";
  // The 16th is an ordinary Saturday. It shows that the red of the 9th comes from the holiday file
  // and not from the weekday.
  EXPECT_FALSE(Has(shot, NumberBox(2, 16), Red));
  EXPECT_TRUE(Has(shot, NumberBox(2, 17), Red)) << "a Sunday";
}

TEST_F(CalendarMonthViewTest, PressesSelectWholeDays) {
  WinterClips();
  Shot();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 10).center());
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 1, 2}));
  EXPECT_EQ(doc_->focusIndex, 0);
  // The same click means something else once the day is selected: it reduces the selection to the
  // day's first clip.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 10).center());
  EXPECT_EQ(doc_->selection, (std::set<INT>{0})) << "a second click keeps the first clip alone";

  // Focus and anchor are set to the clip of 20 January, so the Shift click has to extend from
  // index 3 back over the whole of 10 January.
  doc_->focusIndex = 3;
  doc_->anchorIndex = 3;
  doc_->selection = {3};
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ShiftModifier, DayCell(0, 10).center());
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 1, 2, 3}));
  EXPECT_EQ(doc_->focusIndex, 3) << "Shift leaves the focus";

  // With the selection emptied, the anchor is no longer a selected clip and there is no range to
  // extend. The day is added by itself and takes the focus.
  doc_->selection = {};
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                    DayCell(0, 10).center());
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 1, 2})) << "an unselected anchor adds the whole day";
  EXPECT_EQ(doc_->focusIndex, 0);

  const QImage shot = Shot();
  // The selection frame is looked for on the cell's left edge at half height, away from the day
  // number and the badge.
  EXPECT_EQ(shot.pixel(DayCell(0, 10).left(), DayCell(0, 10).center().y()), kSelectionFrameColour);

  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 20).center());
  // Lets a queued message reach the recorder before its log is read.
  QCoreApplication::processEvents();
  ASSERT_FALSE(contentLog_.empty());
  EXPECT_EQ(contentLog_.back().message, WM_SHOW_CALENDAR_CLIP);
  EXPECT_EQ(contentLog_.back().wParam, 4u) << "the day's first clip's check sum";
}

TEST_F(CalendarMonthViewTest, DateKeysMoveByDayWeekAndMonth) {
  // Indices: 0 is 31 January, 1 is 1 March, 2 and 3 are 5 March, 4 is 20 March. The gaps make most
  // targets fall on days without clips, so the search for a landing clip is exercised too.
  Clips({Date(2023, 1, 31, 12), Date(2023, 3, 1), Date(2023, 3, 5), Date(2023, 3, 5, 1), Date(2023, 3, 20)});
  doc_->focusIndex = doc_->anchorIndex = 0;
  Shot();
  QTest::keyClick(view_, Qt::Key_PageDown);
  EXPECT_EQ(doc_->focusIndex, 2) << "31 January + 1 month is 3 March: the first clip on or after it";
  EXPECT_EQ(doc_->selection, (std::set<INT>{2}));
  Shot();
  // 5 March 2023 lies in row 1 of the third page: that row near the bottom.
  EXPECT_EQ(view_->verticalScrollBar()->value(), view_->MonthGeometry().ScrollToRow(2, 1, false));
  QTest::keyClick(view_, Qt::Key_Left);
  EXPECT_EQ(doc_->focusIndex, 1) << "the first clip of the last day up to 4 March";
  // 1 March plus seven days is 8 March, and the next clip is that of 20 March. Shift keeps the
  // anchor at 1, which gives the range 1 to 4.
  QTest::keyClick(view_, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(doc_->focusIndex, 4);
  EXPECT_EQ(doc_->selection, (std::set<INT>{1, 2, 3, 4})) << "from the anchor, which Left moved";
  QTest::keyClick(view_, Qt::Key_Right);
  EXPECT_EQ(doc_->focusIndex, 4) << "nothing after the last day";
  Shot();
  QTest::keyClick(view_, Qt::Key_PageUp);
  EXPECT_EQ(doc_->focusIndex, 0) << "20 February: the last day up to it";
  // 1 January 2023 is a Sunday, so day 31 is in cell 30, which is row 4. Moving back lines the row
  // up with the top, moving forward with the bottom.
  EXPECT_EQ(view_->verticalScrollBar()->value(), view_->MonthGeometry().ScrollToRow(0, 4, true))
      << "31 January's row near the top";
  QTest::keyClick(view_, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_FALSE(contentLog_.empty());
  EXPECT_EQ(contentLog_.back().message, WM_SHOW_CALENDAR_CLIP);
}

TEST_F(CalendarMonthViewTest, DatesThatAreNoDaysLeaveTheKeysStill) {
  // Month 13 and 30 February sort as undated before the dated clip.
  Clips({Date(2024, 5, 1), SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2024, 2, 0, 30, 0, 0, 0, 0}});
  // Undated clips add no pages, so May is the one block.
  EXPECT_EQ(view_->BlockCount(), 1);
  EXPECT_EQ(view_->FirstMonth().month, 5);
  // Index 0 is an undated clip, which gives the keys no date to start from. Index 2 is the dated
  // one, with no other dated clip to go to.
  for (int focus : {0, 2}) {
    doc_->focusIndex = focus;
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Up}) {
      QTest::keyClick(view_, key);
      EXPECT_EQ(doc_->focusIndex, focus) << "key " << key << " from " << focus;
    }
  }
  Shot();
  // The dated clip was given first and keeps check sum 1, although sorting moved it to index 2.
  EXPECT_EQ(view_->GetTopClipCheckSum(), 1);
}

TEST_F(CalendarMonthViewTest, HandOverBetweenMonthAndDayViews) {
  Clips({std::nullopt, Date(2024, 1, 5), Date(2024, 3, 9, 8), Date(2024, 3, 9, 9), Date(2024, 7, 1)});
  // Both views share the document, the settings and the parent. What passes between them is a
  // check sum, which identifies a clip whatever its index is.
  auto* day = static_cast<CClipCalendarDateView*>(CreateClipView(
      "ClipCalendarDateView", &content_, product_.Get(), doc_, settings_, nullptr, log_.Get(), mainFrame_.Handle()));
  // Lower than one band, so that every band can reach the top.
  day->setGeometry(0, 0, content_.width(), 200);

  view_->ShowMonth(3);  // a clip of 9 March, after an undated clip
  EXPECT_EQ(view_->verticalScrollBar()->value(), 2 * view_->viewport()->height());
  Shot();
  const int top = view_->GetTopClipCheckSum();
  EXPECT_EQ(top, 3) << "the first clip of the first day in view";

  view_->hide();
  day->show();
  // The day view has just become visible, so its layout is brought up to date before ShowDate()
  // has to scroll to a band.
  day->UpdateLayout();
  day->ShowDate(top);
  day->viewport()->grab();
  EXPECT_EQ(day->GetTopClipCheckSum(), 3);

  // Check sum 5 is the clip of 1 July. January is block 0, so July is block 6.
  day->ShowDate(5);
  day->viewport()->grab();
  day->hide();
  view_->show();
  view_->ShowMonth(day->GetTopClipCheckSum());
  EXPECT_EQ(view_->verticalScrollBar()->value(), 6 * view_->viewport()->height()) << "July";

  view_->ShowMonth(1);
  EXPECT_EQ(view_->verticalScrollBar()->value(), 6 * view_->viewport()->height()) << "an undated clip has no month";
  // No clip has check sum 77. An unknown check sum leaves the scroll position as it was, just like
  // an undated clip.
  view_->ShowMonth(77);
  EXPECT_EQ(view_->verticalScrollBar()->value(), 6 * view_->viewport()->height());
}

TEST_F(CalendarMonthViewTest, TheFocusedHotOrLastPressedClipIsHandedOver) {
  // The clip under the cursor counts without its tooltip.
  settings_->SetDisplayClipInfoTooltip(0);
  WinterClips();
  Shot();
  ASSERT_EQ(view_->GetTopClipCheckSum(), 1) << "the top day is none of the answers below";
  // Without a press on a day, then after one on 10 January and one on an empty day that clears the selection.
  const struct {
    // 0 stands for no press. The selection holds clip indices but expected is a check sum, so
    // selected index 4 is answered with 5.
    int pressedDay;
    std::set<INT> selection;
    int hoverDay;
    int expected;
    const char* why;
  } cases[] = {
      {0, {}, 11, -1, "neither"},
      {0, {4}, 20, 5, "the focused clip before the hot one"},
      {0, {}, 20, 4, "the first clip of the day under the cursor"},
      {10, {}, 11, 1, "the first clip of the day pressed last"},
      {10, {}, 20, 4, "the hot clip before the pressed one"},
  };
  for (const auto& c : cases) {
    if (c.pressedDay != 0) {
      QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, c.pressedDay).center());
      // The second click lands on a day without clips. It clears the selection, which would
      // otherwise answer first, but the press on the earlier day is still remembered.
      QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 12).center());
      ASSERT_TRUE(doc_->selection.empty()) << c.why;
    }
    doc_->selection = c.selection;
    doc_->anchorIndex = c.selection.empty() ? 0 : *c.selection.begin();
    // Passing over the empty 13th first drops the previous hot clip and makes the next move a real
    // change of position.
    QTest::mouseMove(view_->viewport(), DayCell(0, 13).center());
    QTest::mouseMove(view_->viewport(), DayCell(0, c.hoverDay).center());
    EXPECT_EQ(view_->GetFocusedClipDate(), c.expected) << c.why;
  }
}

TEST_F(CalendarMonthViewTest, AChangedListFindsTheClipUnderTheCursorWhereTheCursorIsAndThePressedOneByItsCheckSum) {
  settings_->SetDisplayClipInfoTooltip(0);
  enum class Change { kNarrowed, kSortedAgain, kRefreshed };
  // A search that drops clip 1 moves every other clip one index down.
  const auto change = [this](Change how) {
    switch (how) {
      case Change::kNarrowed: {
        auto narrowed = std::make_shared<ClipList>();
        // Filters by check sum and keeps the order, so 20 January moves from index 3 to 2 while
        // its check sum stays 4.
        for (const auto& clip : *doc_->clips)
          if (clip->GetCheckSum() != 1) narrowed->push_back(clip);
        view_->SetClipDoc(narrowed, FALSE);
        break;
      }
      case Change::kSortedAgain:
        // Sends the current sort mode again: the list is handled as newly sorted although its
        // order stays the same.
        view_->OnMessage(WM_CLIP_SORT_CHANGED, static_cast<WPARAM>(doc_->sortMode), 0);
        break;
      case Change::kRefreshed:
        view_->RefreshClips();
        break;
    }
  };
  // The pressed cases come last: a press is remembered across the fresh lists of the later cases.
  const struct {
    int hoverDay;
    // Leaving the view does not change the answer by itself, as before is still 4. The clip is
    // lost at the following change, when there is no cursor position left to look it up by.
    bool cursorLeaves;
    int pressedDay;
    Change how;
    // Both are check sums. With 10 January under the cursor, dropping clip 1 makes clip 2 the
    // day's first, so the answer goes from 1 to 2.
    int before;
    int after;
    const char* why;
  } cases[] = {
      {20, false, 0, Change::kNarrowed, 4, 4, "the cursor's clip at its new index"},
      {20, false, 0, Change::kSortedAgain, 4, 4, "the cursor's clip after a new sort"},
      {20, false, 0, Change::kRefreshed, 4, 4, "the cursor's clip after a refresh"},
      {10, false, 0, Change::kNarrowed, 1, 2, "the clip the search left under the cursor, not the one it dropped"},
      {20, true, 0, Change::kNarrowed, 4, -1, "the cursor left the view before the change"},
      {0, false, 20, Change::kNarrowed, 4, 4, "the pressed day's first clip at its new index"},
      {0, false, 20, Change::kSortedAgain, 4, 4, "the pressed day's first clip after a new sort"},
      {0, false, 20, Change::kRefreshed, 4, 4, "the pressed day's first clip after a refresh"},
      {0, false, 10, Change::kNarrowed, 1, -1, "the pressed clip left the list"},
  };
  for (const auto& c : cases) {
    // Starts again from the full list, since the previous case may have narrowed it.
    WinterClips();
    Shot();
    if (c.pressedDay != 0) {
      QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, c.pressedDay).center());
      QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 12).center());
      ASSERT_TRUE(doc_->selection.empty()) << c.why;
    }
    // In the pressed cases the cursor stays on this empty day, so no hot clip can answer before
    // the pressed one.
    QTest::mouseMove(view_->viewport(), DayCell(0, 13).center());
    if (c.hoverDay != 0) QTest::mouseMove(view_->viewport(), DayCell(0, c.hoverDay).center());
    // Out past the view's bottom edge, where the next month's page would lie.
    if (c.cursorLeaves) QTest::mouseMove(view_->viewport(), DayCell(0, c.hoverDay).center() + QPoint(0, 700));
    // Checked before the change, so that a wrong starting state isn't taken for a result of it.
    ASSERT_EQ(view_->GetFocusedClipDate(), c.before) << c.why;
    change(c.how);
    EXPECT_EQ(view_->GetFocusedClipDate(), c.after) << c.why;
  }
}

TEST_F(CalendarMonthViewTest, APressWhoseClipASearchDroppedSettlesNothingAtTheRelease) {
  WinterClips();
  Shot();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 10).center());
  ASSERT_EQ(doc_->selection, (std::set<INT>{0, 1, 2}));
  // A press on a selected day waits for the release; the search's result comes in between.
  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 10).center());
  // Drops index 0, the very clip the pending press refers to. The two remaining clips of the day
  // move from 1 and 2 to 0 and 1.
  auto narrowed = std::make_shared<ClipList>(doc_->clips->begin() + 1, doc_->clips->end());
  view_->SetClipDoc(narrowed, FALSE);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, DayCell(0, 10).center());
  // Had the release still been carried out as a click on a selected day, just one clip would be
  // left selected.
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 1})) << "the rest of the day stays selected";
}

TEST_F(CalendarMonthViewTest, TheCalendarButtonChoosesAMonthPage) {
  WinterClips();
  ScopedServices services;
  bool cancel = true;
  // The script captures cancel by reference, so changing the variable later makes the same runner
  // accept the dialog instead of rejecting it.
  ScriptedModalRunner runner(10s, [&](QDialog& dialog) {
    if (cancel) {
      dialog.reject();
      return;
    }
    dialog.findChild<QComboBox*>(QStringLiteral("1239"))->setCurrentText(QStringLiteral("2024"));
    dialog.findChild<QComboBox*>(QStringLiteral("1220"))->setCurrentText(QStringLiteral("3"));
    dialog.accept();
  });
  services->modal = &runner;
  Shot();
  // The function takes the rectangle of a month's page. Unscrolled, January's page is the viewport
  // itself.
  const QRect button = view_->GetHeaderButtonRect(view_->viewport()->rect());
  ASSERT_FALSE(button.isEmpty());
  EXPECT_GT(button.left(), view_->viewport()->width() / 2) << "right of the centred title";
  QTest::mouseMove(view_->viewport(), button.center());
  EXPECT_EQ(view_->highlight, button);
  QTest::mouseMove(view_->viewport(), DayCell(0, 21).center());
  EXPECT_TRUE(view_->highlight.isEmpty());

  // Half way down January, February's button is in view.
  const int half = view_->viewport()->height() / 2;
  view_->verticalScrollBar()->setValue(half);
  Shot();
  // February's page starts one viewport height after January's, less what has been scrolled: at a
  // height of 700, 700 - 350 = 350 pixels down.
  const QRect february =
      view_->GetHeaderButtonRect(view_->viewport()->rect().translated(0, view_->viewport()->height() - half));
  // A selection is set beforehand because a click on empty space would clear it.
  doc_->selection = {3};
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, february.center());
  EXPECT_EQ(doc_->selection, (std::set<INT>{3})) << "a click on the button is no click on empty space";
  EXPECT_EQ(view_->verticalScrollBar()->value(), half) << "cancelled";
  EXPECT_EQ(view_->HitTestClip(february.center()), -1);

  cancel = false;
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, february.center());
  // The month chosen counts, not the page whose button was pressed: March is block 2, though
  // February's button was clicked.
  EXPECT_EQ(view_->verticalScrollBar()->value(), 2 * view_->viewport()->height()) << "March's page";
}

TEST_F(CalendarMonthViewTest, PagesOfFarApartYearsStayWithinTheScrollRange) {
  // The height makes the pages exceed the range of int: 786420 months of 3000 pixels are
  // 2359260000, more than 2147483647. At 700 pixels they would still fit.
  content_.resize(content_.width(), 3000);
  view_->setGeometry(content_.rect());
  Clips({Date(1, 1, 1), Date(65535, 12, 31, 23, 59)});
  // 65535 is the largest year a WORD can hold, so this is the longest span of months that starts
  // in year 1.
  ASSERT_EQ(view_->BlockCount(), 65535 * 12);
  EXPECT_EQ(view_->verticalScrollBar()->maximum(), std::numeric_limits<int>::max());
  view_->ShowMonth(2);
  EXPECT_EQ(view_->verticalScrollBar()->value(), std::numeric_limits<int>::max()) << "as far as a position reaches";
  Shot();
  EXPECT_EQ(view_->firstPartlyVisible, -1) << "an empty month of year 59653 in view";
  EXPECT_EQ(view_->GetTopClipCheckSum(), 2) << "it hands over the next recorded clip";
  doc_->focusIndex = doc_->anchorIndex = 1;
  QTest::keyClick(view_, Qt::Key_Home);
  EXPECT_EQ(doc_->focusIndex, 0);
  Shot();
  // The grid starts 80 pixels down its page, and the row is shown with 8 pixels of space above it.
  EXPECT_EQ(view_->verticalScrollBar()->value(), 80 - 8) << "the first row near the top";
  QTest::keyClick(view_, Qt::Key_End);
  EXPECT_EQ(doc_->focusIndex, 1);
  // The last clip's page lies beyond the largest scroll position, so End stops at the maximum
  // while the focus still reaches the clip.
  EXPECT_EQ(view_->verticalScrollBar()->value(), std::numeric_limits<int>::max());
}
