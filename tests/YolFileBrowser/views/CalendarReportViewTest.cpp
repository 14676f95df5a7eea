// The calendar report view: the row mapping of day and month groups
// (checked against a plain walk over the groups), header rows and their
// texts, recording-date sorting from its own header only, the hand-over
// check sum, its own column file, and screenshots of both groupings.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <random>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/views/calendar/CClipCalendarReportView.h"
#include "YolFileBrowser/views/calendar/CalendarReportRows.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"

using platform::ComPtr;

namespace {

// Message id that the sorting test passes to OnMessage directly, so no list bar has to exist to
// raise it.
constexpr UINT kSortChanged = 0xA00A;

// The walk over every group the rows were first defined by.
std::optional<CalendarRow> WalkRow(const std::vector<INT>& f, INT row) {
  // f holds the clip index at which each group starts, and the header of group g sits at row g +
  // f[g]. The first g whose header is at or below the row decides. With f = {0, 2, 3}, row 3
  // equals 1 + 2 and is the header of clip 2, while row 4 lies before the header position 5 and is
  // clip 4 - 2 = 2. A negative row stops at g = 0 and keeps its negative number as the clip.
  for (INT g = 0; g < static_cast<INT>(f.size()); ++g)
    if (row < g + f[static_cast<size_t>(g)] + 1) return CalendarRow{row == g + f[static_cast<size_t>(g)], row - g};
  // Reached for rows beyond the last entry's header position, and for every row when f is empty.
  return std::nullopt;
}
// The last entry of f is only the end of the last group, so the loop stops one short of it. A clip
// in group g has g + 1 headers above it: with f = {0, 2, 3}, clip 2 fails 2 < 2, passes 2 < 3 at g
// = 1 and gets row 2 + 1 + 1 = 4.
std::optional<INT> WalkClip(const std::vector<INT>& f, INT clip) {
  for (INT g = 0; g + 1 < static_cast<INT>(f.size()); ++g)
    if (clip < f[static_cast<size_t>(g) + 1]) return clip + g + 1;
  return std::nullopt;
}

// From takes shared, read-only tables, so each literal list is moved into one of its own.
std::shared_ptr<const std::vector<INT>> Table(std::vector<INT> values) {
  return std::make_shared<const std::vector<INT>>(std::move(values));
}

// Builds settings, column table, document and view in the order in which each needs the one
// before. Tests feed clips through Clips, then compare the text form that Rows makes of the view's
// mapping with the expected rows. The document is shared state: the view sorts and groups it, and
// the tests read and change it behind the view's back.
class CalendarReportViewTest : public SettingsFixture {
 protected:
  CalendarReportViewTest() {
    // Set before the settings and the column table are made, since both are given this product.
    product_->browserFeatures = {0, 4, 11};
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    settings_->SetDisplayNewIconBadge(0);
    // A fatal ASSERT cannot be used in a constructor because it returns a value-less result, so
    // this one only records the failure.
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), table_.ReleaseAndGetAddressOf()), S_OK);
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, table_.Get(), holidays_.Path());
    // The container gets its size and is shown before the view exists: MakeView copies its
    // rectangle, and header clicks and pixel checks need a view that is laid out and visible.
    content_.resize(1200, 400);
    content_.show();
    MakeView();
  }
  // Kept apart from the constructor so that a test can delete the view and make a second one over
  // the same document and settings files.
  void MakeView() {
    // The cast is unchecked, so the name passed here has to be the one that yields this very
    // class.
    view_ =
        static_cast<CClipCalendarReportView*>(CreateClipView("ClipCalendarReportView", &content_, product_.Get(), doc_,
                                                             settings_, table_.Get(), log_.Get(), mainFrame_.Handle()));
    ASSERT_NE(view_, nullptr);
    view_->setGeometry(content_.rect());
    view_->show();
  }
  // A clip per date, check sums 1, 2, ... in the order given; nullopt is undated.
  void Clips(const std::vector<std::optional<SYSTEMTIME>>& dates) {
    // A clip's check sum is its position in the given dates plus one. It stays with the clip when
    // the document is sorted, which is how Rows can tell clips apart.
    auto clips = std::make_shared<ClipList>();
    LONG checkSum = 0;
    for (const auto& date : dates) {
      ClipDoubleSpec spec;
      spec.checkSum = ++checkSum;
      spec.record.title = L"Clip " + std::to_wstring(checkSum);
      spec.rawRecordDate = date;
      clips->push_back(MakeClipDouble(spec));
    }
    // Handing the list over is not enough to show it: RefreshClips does the sorting and grouping
    // from which the rows are mapped.
    view_->SetClipDoc(clips, TRUE);
    view_->RefreshClips();
  }
  // Two clips of one day show the order inside a group, and the gap between January and March
  // shows that a month without clips gets no header. Newest first, the check sums read 3, 2, 1.
  void ThreeClips() { Clips({Date(2024, 1, 5, 10), Date(2024, 1, 5, 14), Date(2024, 3, 1)}); }
  // Each row as "H<text>" for a header or the clip's check sum.
  std::vector<std::string> Rows() {
    // MapRow gives an index into the sorted doc_->clips, for a header that of the group's first
    // clip. A row that maps to nothing becomes "?" instead of being dropped, so that it makes the
    // comparison fail.
    std::vector<std::string> rows;
    for (int row = 0; row < view_->Model().rowCount(); ++row) {
      const auto mapped = view_->MapRow(row);
      if (!mapped)
        rows.push_back("?");
      else if (mapped->groupHeader)
        rows.push_back("H" + platform::WideToUtf8(view_->GroupText(mapped->clip)));
      else
        rows.push_back(std::to_string((*doc_->clips)[static_cast<size_t>(mapped->clip)]->GetCheckSum()));
    }
    return rows;
  }
  // Translates the column id to its place in the list, then clicks in viewport coordinates. Ten
  // pixels in from the left edge keeps the click off the section border, where a press would start
  // a resize.
  void ClickHeader(INT id) {
    QHeaderView* header = view_->horizontalHeader();
    const int listColumn = view_->Model().ListColumnOf(id);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(listColumn) + 10, header->height() / 2));
    // Work queued by the click has to run before the caller reads the rows.
    QCoreApplication::processEvents();
  }
  using Strings = std::vector<std::string>;

  TemporaryFolder holidays_;
  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<IYolColumnTable> table_;
  std::shared_ptr<CClipDoc> doc_;
  // Both logs are declared before the recorders that write to them, so they are destroyed after
  // them.
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  // Not deleted by the fixture. A test that deletes it has to call MakeView again before using it.
  CClipCalendarReportView* view_ = nullptr;
};

}  // namespace

// Random tables are fed to both the searches and the walks, and every row and clip must come out
// alike. The seed is constant, so a failing round comes back on the next run.
TEST(CalendarReportRowsTest, BinarySearchesGiveTheWalksAnswers) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<INT> counts;
    std::vector<INT> starts;
    INT next = static_cast<INT>(random() % 3);  // undated clips ahead of the first group
    starts.push_back(next);
    const int groups = static_cast<int>(random() % 6);
    for (int g = 0; g < groups; ++g) {
      // At least one clip per group: the generator makes no empty groups.
      const INT count = 1 + static_cast<INT>(random() % 4);
      counts.push_back(count);
      next += count;
      // starts ends up one longer than counts, its last entry being the total number of clips. Two
      // undated clips and counts {3, 1} give {2, 5, 6}.
      starts.push_back(next);
    }
    // Undated clips without any dated group are not compared. No clips and no groups at all is
    // kept and expects zero rows.
    if (groups == 0 && starts.front() != 0) continue;
    const auto rows = CalendarReportRows::From(Table(counts), Table(starts));
    ASSERT_TRUE(rows);
    std::vector<INT> extended = starts;
    // A leading 0 turns the clips ahead of the first start into a group with its own header. {2,
    // 5, 6} becomes {0, 2, 5, 6}, and the row count is 4 - 1 + 6 = 9, three headers and six clips.
    if (extended.front() != 0) extended.insert(extended.begin(), 0);
    EXPECT_EQ(rows->RowCount(), static_cast<INT>(extended.size()) - 1 + next);
    // The range runs past both ends because the searches must agree with the walk there too. At
    // row RowCount() the walk still names a header, whose clip is the clip count; one row later it
    // finds nothing.
    for (INT row = -2; row <= rows->RowCount() + 2; ++row) {
      const auto walked = WalkRow(extended, row);
      const auto searched = rows->RowToClip(row);
      // Fatal, because the lines below read both optionals.
      ASSERT_EQ(walked.has_value(), searched.has_value()) << "row " << row;
      if (walked) {
        EXPECT_EQ(walked->groupHeader, searched->groupHeader) << "row " << row;
        EXPECT_EQ(walked->clip, searched->clip) << "row " << row;
      }
    }
    // With at least one group, clip -1 comes out as row 0, and the clip count and the number after
    // it have no row.
    for (INT clip = -1; clip <= next + 1; ++clip) EXPECT_EQ(rows->ClipIndexToRow(clip), WalkClip(extended, clip));
  }
}

TEST(CalendarReportRowsTest, MissingOrInconsistentTablesMapNothing) {
  // The second case has one count but no end entry among its starts; the third has the right
  // lengths but falls from 2 to 1.
  EXPECT_FALSE(CalendarReportRows::From(nullptr, Table({0})));
  EXPECT_FALSE(CalendarReportRows::From(Table({2}), Table({0})));
  EXPECT_FALSE(CalendarReportRows::From(Table({2, 1}), Table({0, 2, 1}))) << "starts going back";
  // Two empty tables are a valid answer for an empty list, unlike a missing table, which yields no
  // object at all.
  const auto empty = CalendarReportRows::From(Table({}), Table({}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->RowCount(), 0);
  EXPECT_FALSE(empty->RowToClip(0));
}

TEST_F(CalendarReportViewTest, MadeByNameAsTheSixthView) {
  EXPECT_EQ(view_->objectName(), "ClipCalendarReportView");
  EXPECT_EQ(view_->property("controlId").toInt(), 361);
  // Held in a local so that both iterators of the search, and the entry found, belong to the same
  // container.
  const auto kinds = ClipViewKinds();
  const auto kind =
      std::find_if(kinds.begin(), kinds.end(), [](const auto& k) { return k.windowName == "ClipCalendarReportView"; });
  ASSERT_NE(kind, kinds.end());
  EXPECT_EQ(kind->viewType, 6);
}

TEST_F(CalendarReportViewTest, DayAndMonthGroupsNewestFirst) {
  ThreeClips();
  EXPECT_EQ(Rows(), (Strings{"H2024/03/01", "3", "H2024/01/05", "2", "1"})) << "14:00 before 10:00";
  // Both arguments are indexes into the sorted list. Index 0 has one header above it and lands on
  // row 1; index 2 is in the second group, has two above it and lands on row 4.
  EXPECT_EQ(view_->RowOfClip(0), 1);
  EXPECT_EQ(view_->RowOfClip(2), 4);
  EXPECT_FALSE(view_->MapRow(5)) << "past the last row, where the walk would name a header of no clip";
  EXPECT_FALSE(view_->MapRow(-1));
  BOOL header = TRUE;
  INT clip = -1;
  // Row 2 is the January header. It reports the index of its group's first clip, 1, together with
  // the header flag.
  EXPECT_EQ(view_->RowToClip(2, &header, &clip), S_OK);
  EXPECT_EQ(header, TRUE);
  EXPECT_EQ(clip, 1);
  // On failure the row number itself comes back in clip and the header flag is cleared, so the
  // TRUE left by the previous call must not survive.
  EXPECT_EQ(view_->RowToClip(9, &header, &clip), E_FAIL);
  EXPECT_EQ(header, FALSE);
  EXPECT_EQ(clip, 9);
  INT row = -1;
  EXPECT_EQ(view_->ClipIndexToRow(1, &row), S_OK);
  EXPECT_EQ(row, 3);
  // The same convention the other way round: a clip without a row hands its own index back.
  EXPECT_EQ(view_->ClipIndexToRow(7, &row), E_FAIL);
  EXPECT_EQ(row, 7);
  SaveScreenshot(*view_);

  // The new grouping shows only after the refresh, which rebuilds the groups.
  settings_->SetCalReportGroupType(1);
  view_->RefreshClips();
  EXPECT_EQ(Rows(), (Strings{"H2024/03", "3", "H2024/01", "2", "1"})) << "February has no header";
  // visualRect speaks in viewport coordinates, so the viewport is grabbed and not the whole view
  // with its header.
  const QImage shot = view_->viewport()->grab().toImage();
  SaveScreenshot(*view_);
  const QRect headerCell = view_->visualRect(view_->Model().index(2, 3));
  EXPECT_EQ(shot.pixelColor(headerCell.center()), QColor(220, 220, 239));
  // Row 1 is a clip and row 2 a header. The band colour has to be absent here, or the check above
  // would also pass on a view filled with it.
  const QRect clipRow = view_->visualRect(view_->Model().index(1, 6));
  EXPECT_NE(shot.pixelColor(clipRow.center()), QColor(220, 220, 239));
}

TEST_F(CalendarReportViewTest, UndatedClipsFormTheirOwnGroup) {
  // SYSTEMTIME lists year, month, day of week, day, so the fourth clip reads 30 February. It
  // counts as undated because no such day exists.
  Clips({Date(2024, 5, 1), std::nullopt, Date(2024, 5, 2), SYSTEMTIME{2024, 2, 0, 30, 0, 0, 0, 0}, Date(2024, 5, 3)});
  settings_->SetCalReportGroupType(1);
  view_->RefreshClips();
  EXPECT_EQ(Rows(), (Strings{"H2024/05", "5", "3", "1", "H----/--/--", "2", "4"}))
      << "newest first: undated last, 30 February among them";
  // Reversing the order moves the undated group to the other end, yet check sum 2 stays ahead of 4
  // inside it.
  view_->ApplySortMode(2);
  EXPECT_EQ(Rows(), (Strings{"H----/--/--", "2", "4", "H2024/05", "1", "3", "5"})) << "oldest first: undated ahead";
  // The refresh also drops the oldest-first order chosen above, so newest first is expected again.
  settings_->SetCalReportGroupType(0);
  view_->RefreshClips();
  EXPECT_EQ(Rows(), (Strings{"H2024/05/03", "5", "H2024/05/02", "3", "H2024/05/01", "1", "H----/--/--", "2", "4"}));

  // An empty list must not leave a lone header behind in either grouping.
  Clips({});
  EXPECT_EQ(view_->Model().rowCount(), 0);
  settings_->SetCalReportGroupType(1);
  view_->RefreshClips();
  EXPECT_EQ(view_->Model().rowCount(), 0);
}

// The document is shared with the other views, one of which may have sorted
// it without groups last.
TEST_F(CalendarReportViewTest, AListHandedOverWithoutGroupsShowsNoRowsOfThePreviousListUntilItsRefresh) {
  ThreeClips();
  ASSERT_EQ(Rows(), (Strings{"H2024/03/01", "3", "H2024/01/05", "2", "1"}));
  // Puts the document into the state another view's sort without groups would leave, while this
  // view still has the rows of three clips.
  doc_->calendarGrouping = CClipDoc::kNoGrouping;
  ClipDoubleSpec spec;
  spec.checkSum = 7;
  spec.rawRecordDate = Date(2024, 6, 1);
  // One clip now stands against row tables made for three. Until the refresh the view has to show
  // nothing, since the old rows would index past the list's end.
  view_->SetClipDoc(std::make_shared<ClipList>(ClipList{MakeClipDouble(spec)}), TRUE);
  EXPECT_EQ(view_->Model().rowCount(), 0);
  view_->RefreshClips();
  EXPECT_EQ(Rows(), (Strings{"H2024/06/01", "7"}));
}

TEST_F(CalendarReportViewTest, OnlyTheRecordingDateHeaderSortsAndOnlyHere) {
  ThreeClips();
  // The list starts newest first, so the first click turns it to oldest first and the second turns
  // it back.
  ClickHeader(kColumnRecDate);
  EXPECT_EQ(Rows(), (Strings{"H2024/01/05", "1", "2", "H2024/03/01", "3"}));
  EXPECT_EQ(view_->MarkOf(view_->Model().ListColumnOf(kColumnRecDate)), SortMark::Ascending);
  ClickHeader(kColumnRecDate);
  EXPECT_EQ(Rows(), (Strings{"H2024/03/01", "3", "H2024/01/05", "2", "1"}));
  // A click on another column must change neither the rows nor the column that carries the sort
  // indicator.
  ClickHeader(kColumnTitle);
  EXPECT_EQ(Rows(), (Strings{"H2024/03/01", "3", "H2024/01/05", "2", "1"}));
  EXPECT_EQ(view_->horizontalHeader()->sortIndicatorSection(), view_->Model().ListColumnOf(kColumnRecDate));
  view_->OnMessage(kSortChanged, 2, 0);
  EXPECT_EQ(Rows(), (Strings{"H2024/03/01", "3", "H2024/01/05", "2", "1"})) << "the list bar's sort does not reach it";
  // The order is this view's own affair, so none of the clicks may ask the main frame for a sort.
  EXPECT_TRUE(std::none_of(frameLog_.begin(), frameLog_.end(),
                           [](const auto& m) { return m.message == WM_CLIP_SORT_REQUEST; }));

  ClickHeader(kColumnRecDate);
  view_->RefreshClips();
  EXPECT_EQ(Rows().front(), "H2024/03/01") << "a refresh returns to newest first";
}

TEST_F(CalendarReportViewTest, HeaderRowsSelectNoClipAndHandOverTheirFirstClip) {
  ThreeClips();
  // Selects the January header and the first clip below it in one range, as a drag over both
  // would.
  view_->selectionModel()->select(QItemSelection(view_->Model().index(2, 0), view_->Model().index(3, 0)),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(doc_->selection, (std::set<INT>{1})) << "the header row adds nothing";
  // Carries the document's selection back to the list. Since the document holds only clip index 1,
  // the header row loses its highlight and row 3 keeps it.
  view_->ApplySelectionToList();
  EXPECT_FALSE(view_->selectionModel()->isRowSelected(2, {}));
  EXPECT_TRUE(view_->selectionModel()->isRowSelected(3, {}));

  EXPECT_EQ(view_->GetTopClipCheckSum(), 3) << "the top header's first clip";
  // Five rows may fit without scrolling, so the expected clip is worked out from whichever row is
  // really at the top.
  view_->scrollTo(view_->Model().index(4, 0), QAbstractItemView::PositionAtTop);
  EXPECT_EQ(view_->GetTopClipCheckSum(),
            (*doc_->clips)[static_cast<size_t>(view_->MapRow(view_->rowAt(0))->clip)]->GetCheckSum());
  Clips({});
  EXPECT_EQ(view_->GetTopClipCheckSum(), -1);
}

TEST_F(CalendarReportViewTest, ItsOwnColumnFileLeavesTheReportViewsAlone) {
  view_->RunColumnCommand(kCmdColumnFirst);  // Title hidden
  // The column file is looked for right after this, so deleting the view has to have written it.
  delete view_;
  view_ = nullptr;
  const auto file = data_.Path() / "CalendarReportColumn.xml";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(XmllintAccepts(file));
  EXPECT_FALSE(std::filesystem::exists(data_.Path() / "ReportColumn.xml"));
  EXPECT_EQ(XPathString(file, "/reportColumnSetting/columnInfo[columnIndex=0]/visible"), "0");

  // Column 9 appears twice, 4000 is no column of the view, and the other columns are missing. The
  // view has to make a complete order out of that.
  WriteWholeFile(file,
                 "<?xml version=\"1.0\"?><reportColumnSetting>"
                 "<columnInfo><columnIndex>9</columnIndex><visible>1</visible><width>50</width></columnInfo>"
                 "<columnInfo><columnIndex>9</columnIndex><visible>1</visible><width>50</width></columnInfo>"
                 "<columnInfo><columnIndex>4000</columnIndex><visible>1</visible><width>50</width></columnInfo>"
                 "</reportColumnSetting>");
  MakeView();
  // Sorted, a complete order reads 0, 1, 2 and so on. A doubled column would give something like
  // 0, 1, 1 and fail at the third place.
  std::vector<INT> order = view_->DisplayOrder();
  std::sort(order.begin(), order.end());
  ASSERT_EQ(order.size(), view_->Model().ColumnIds().size());
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<INT>(i));
  ThreeClips();
  // Grabbing forces a paint, so the columns read from that file are also drawn once with clips in
  // them.
  view_->viewport()->grab();
}
