// The still list's details view offscreen over the real settings and
// marker manager: its columns from "MarkListColumn.xml" or the defaults,
// the column chooser and what closing writes back, header clicks that sort,
// check box clicks and the jump.

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "JovFilePlayer/lists/still/CStillListCtrl.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "StillListFixture.h"
#include "support/RunProgram.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// Separators come back as "-", so one comparison covers a menu's entries, their order and where it
// is divided.
std::vector<QString> Texts(const QMenu& menu) {
  std::vector<QString> texts;
  for (const QAction* action : menu.actions()) texts.push_back(action->isSeparator() ? QString("-") : action->text());
  return texts;
}

class StillListDetailsTest : public StillListFixture {
 protected:
  // The check box setting goes in before any list exists, because the details view reads it only
  // when the view mode is set. The three markers are user marks at frames 300 and 1800, each with
  // a still file, and a clip mark at 9000 without one, so a freshly opened list has three rows.
  StillListDetailsTest() {
    product_->playerFeatures = {kFeatureMarkerTypes, kFeatureChannels, kFeatureMarkerComments};
    EXPECT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
    AddUserMarker(0, 300);
    AddUserMarker(1, 1800);
    EXPECT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_CLIP, 0, 0, 9000, L"", 0, -1), S_OK);
  }

  // SetViewMode comes after SetContent because it is the call that re-reads the markers. A test
  // that opens a second list resets list_ first: the assignment here destroys the old list only
  // after the new one is constructed, so the old one's write-back would otherwise fall in the
  // middle of opening.
  void Open() {
    list_ = std::make_unique<CStillListCtrl>();
    list_->resize(640, 300);
    list_->Initialize(log_.Get(), product_.Get(), settings_.Get(), nullptr, nullptr);
    list_->SetContent(markers_.Get(), 30000, 1001, 0);
    list_->SetViewMode(kStillViewDetails);
    list_->show();
  }

  // Waits for the worker to finish and then runs the events still queued, so that what it handed
  // to the UI thread has arrived before a test looks at the cells.
  void SettleThumbnails() {
    WaitFor([this] { return !list_->Model()->WorkerRunning(); });
    QCoreApplication::processEvents();
  }

  CStillListDetailsModel& Details() const { return list_->DetailsView()->DetailsModel(); }
  QHeaderView* Header() const { return list_->DetailsView()->horizontalHeader(); }
  // Takes a column ID, not a position. The model numbers only its shown columns, so with the
  // default IDs 0, 2, 3, 4, 5 the time code (ID 4) is header item 3.
  QModelIndex Cell(int row, INT column) const { return Details().index(row, Details().HeaderItemOf(column)); }
  int Width(INT column) const { return Header()->sectionSize(Details().HeaderItemOf(column)); }
  Qt::Alignment Alignment(INT column) const {
    return Details()
        .headerData(Details().HeaderItemOf(column), Qt::Horizontal, Qt::TextAlignmentRole)
        .value<Qt::Alignment>();
  }

  // Three numberings meet here: the visual position on screen, the header's logical index, which
  // is the model's column, and the column ID. Dragging a section changes only the first, so the
  // walk goes by position and translates twice.
  std::vector<INT> HeaderIdsInDisplayOrder() const {
    std::vector<INT> ids;
    for (int position = 0; position < Header()->count(); ++position)
      ids.push_back(Details().ColumnId(Header()->logicalIndex(position)));
    return ids;
  }

  // Clicks the middle of the section, away from its edges, where a press would grab the resize
  // handle instead of sorting.
  void ClickHeader(INT column) {
    const int item = Details().HeaderItemOf(column);
    QTest::mouseClick(
        Header()->viewport(), Qt::LeftButton, {},
        QPoint(Header()->sectionViewportPosition(item) + Header()->sectionSize(item) / 2, Header()->height() / 2));
  }

  std::filesystem::path ColumnFile() const { return folder_.File("MarkListColumn.xml"); }

  // The string() wrapper makes elements, counts and namespace nodes all print as plain text, and a
  // path that matches nothing gives an empty string. The line end xmllint adds is cut off so that
  // results compare exactly.
  std::string XPath(const std::string& expression) const {
    ProgramResult result = RunProgram({"xmllint", "--xpath", "string(" + expression + ")", ColumnFile().string()});
    if (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result.output;
  }

  // Destroying the list is what writes the column file, so tests reset this pointer to close it.
  // As a member of the derived class it goes before the fixture's log, settings and markers, which
  // the list was handed as raw pointers.
  std::unique_ptr<CStillListCtrl> list_;
};

TEST_F(StillListDetailsTest, TheDefaultColumnsShowEachMarkersCells) {
  Open();
  SettleThumbnails();
  // Checked while the list is still open: showing the defaults must not create the file, which is
  // written on closing.
  EXPECT_FALSE(std::filesystem::exists(ColumnFile()));
  // The IDs left out are 1, the file name, and 6, the modified date. Both are hidden until the
  // chooser shows them.
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 2, 3, 4, 5}));
  std::vector<QString> captions;
  for (int item = 0; item < Details().columnCount(); ++item)
    captions.push_back(Details().headerData(item, Qt::Horizontal, Qt::DisplayRole).toString());
  EXPECT_EQ(captions, (std::vector<QString>{"Thumbnail", "Channel", "Type", "Timecode", "Comment"}));
  EXPECT_EQ(Width(kStillColumnThumbnail), 80);
  EXPECT_EQ(Width(kStillColumnComment), 200);
  EXPECT_TRUE(Alignment(kStillColumnTimeCode) & Qt::AlignRight) << "built at start, the time code is right-aligned";
  EXPECT_TRUE(Alignment(kStillColumnType) & Qt::AlignLeft);

  // Rows in the manager's order, each cell by its column's ID.
  int userRow = -1;
  // The rows are searched by content since their order is the manager's. A row that is not found
  // stays -1, and the assertions below stop the test before it is used as an index.
  int clipRow = -1;
  for (int row = 0; row < Details().rowCount(); ++row) {
    if (Marker(row)->markerFrame == 1800) userRow = row;
    if (Marker(row)->markerType == JOV_MARKER_TYPE_CLIP) clipRow = row;
  }
  ASSERT_GE(userRow, 0);
  ASSERT_GE(clipRow, 0);
  // Channels are shown counting from one, so the marker on track 1 reads "2".
  EXPECT_EQ(Cell(userRow, kStillColumnChannel).data().toString(), "2");
  EXPECT_EQ(Cell(userRow, kStillColumnType).data().toString(), "User");
  EXPECT_EQ(Cell(clipRow, kStillColumnType).data().toString(), "Clip");
  EXPECT_EQ(Cell(userRow, kStillColumnTimeCode).data().toString(),
            QString::fromStdWString(list_->Model()->CellText(userRow, kStillColumnTimeCode)));
  EXPECT_TRUE(Cell(userRow, kStillColumnThumbnail).data().toString().isEmpty());
  // Check state and thumbnail belong to the thumbnail column only.
  EXPECT_EQ(Cell(userRow, kStillColumnThumbnail).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(Cell(userRow, kStillColumnType).data(Qt::CheckStateRole).isValid());
  // The still was written as 320 by 240 and its thumbnail is 240 by 180, the same 4:3 shape. This
  // needs the settled worker from the top of the test.
  EXPECT_EQ(Cell(userRow, kStillColumnThumbnail).data(CStillListModel::kThumbnailRole).value<QImage>().size(),
            QSize(240, 180));
  EXPECT_FALSE(Cell(userRow, kStillColumnComment).data(CStillListModel::kThumbnailRole).isValid());
  list_->DetailsView()->viewport()->repaint();
  SaveScreenshot(*list_, "details");
}

// In the "in order" case the visible entries 4, 1 and 0 give the display order as they stand in
// the file. Entry 9 is no known column and is dropped, entry 0 has the width "abc" and stays at
// 80, and 2, 3 and 5 are hidden by their flag. Each unreadable file must give the same result as
// no file.
TEST_F(StillListDetailsTest, TheColumnFileSetsOrderAndWidthsAndABadOneLeavesTheDefaults) {
  const std::vector<INT> defaults = {0, 2, 3, 4, 5};
  const struct {
    const char* name;
    // No value means that no file is written, which is a different case from the empty string,
    // where a file of zero bytes exists.
    std::optional<std::string> file;
    std::vector<INT> ids;
    int timeCodeWidth;
    // Zero skips the check, since the file name column is hidden in the defaults and has no
    // section to measure.
    int fileNameWidth;
  } cases[] = {
      {"missing", std::nullopt, defaults, 80, 0},
      {"in order",
       "<?xml version=\"1.0\"?><reportColumnSetting version=\"1.00\">"
       "<columnInfo><columnItem>4</columnItem><visible>1</visible><width>99</width></columnInfo>"
       "<columnInfo><columnItem>1</columnItem><visible>1</visible><width>150</width></columnInfo>"
       "<columnInfo><columnItem>9</columnItem><visible>1</visible><width>10</width></columnInfo>"
       "<columnInfo><columnItem>0</columnItem><visible>1</visible><width>abc</width></columnInfo>"
       "<columnInfo><columnItem>2</columnItem><visible>0</visible><width>60</width></columnInfo>"
       "<columnInfo><columnItem>3</columnItem><visible>0</visible><width>60</width></columnInfo>"
       "<columnInfo><columnItem>5</columnItem><visible>0</visible><width>60</width></columnInfo>"
       "</reportColumnSetting>",
       {4, 1, 0},
       99,
       150},
      {"cut off", "<?xml version=\"1.0\"?><reportColumnSetting version=\"1.00\"><columnInfo><columnItem>4", defaults,
       80, 0},
      {"not XML", std::string("\x01\x02 not a column file", 21), defaults, 80, 0},
      {"empty", "", defaults, 80, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing the list in the round before may have left a file behind, which the "missing" case
    // in particular must not find.
    std::filesystem::remove(ColumnFile());
    // Binary mode keeps the bytes as given. The "not XML" text is built with a length of 21, its
    // 20 characters and the terminating zero, so a zero byte reaches the file too.
    if (c.file) std::ofstream(ColumnFile(), std::ios::binary) << *c.file;
    Open();
    EXPECT_EQ(HeaderIdsInDisplayOrder(), c.ids);
    EXPECT_EQ(Width(kStillColumnTimeCode), c.timeCodeWidth);
    if (c.fileNameWidth) {
      EXPECT_EQ(Width(kStillColumnFileName), c.fileNameWidth);
    }
    EXPECT_EQ(Width(kStillColumnThumbnail), 80) << "a width that is no number keeps the default";
    // The list is closed within its own round. Left to the next Open, its write-back would come
    // after that case's file was put in place and could replace it.
    list_.reset();
  }
}

TEST_F(StillListDetailsTest, TheChooserShowsAndHidesColumnsAndClosingWritesThemBack) {
  Open();
  QMenu* menu = list_->OpenColumnMenu(QPoint(10, 10));
  ASSERT_EQ(Texts(*menu), (std::vector<QString>{"Thumbnail", "File name", "Channel", "Type", "Timecode", "Comment",
                                                "Modified date", "-", "Restore to factory settings"}));
  // The flags follow the menu's order, which is the order of the IDs, so the two false values are
  // File name (1) and Modified date (6). The restore entry is not checkable and drops out.
  std::vector<bool> checked;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator() && action->isCheckable()) checked.push_back(action->isChecked());
  EXPECT_EQ(checked, (std::vector<bool>{true, false, true, true, true, true, false}));
  menu->close();

  // The command's offset is the position in the chooser, not in the header, so it stays the same
  // whichever columns are shown.
  list_->OnCommand(CStillListCtrl::kCommandColumnFirst + 2);  // Channel hidden
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 3, 4, 5}));
  list_->OnCommand(CStillListCtrl::kCommandColumnFirst + 1);  // File name shown, last, at its width
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 3, 4, 5, 1}));
  EXPECT_EQ(Width(kStillColumnFileName), 200);
  EXPECT_TRUE(Alignment(kStillColumnFileName) & Qt::AlignLeft);
  // The width the user dragged is the one kept when the column is hidden.
  Header()->resizeSection(Details().HeaderItemOf(kStillColumnType), 77);
  // Hides Type just after it was set to 77 pixels; the written file below must still carry that
  // width.
  list_->OnCommand(CStillListCtrl::kCommandColumnFirst + 3);
  // Both arguments of moveSection are visual positions. The order before is 0, 4, 5, 1, so the
  // file name moves from position 3 to 1.
  Header()->moveSection(Header()->visualIndex(Details().HeaderItemOf(kStillColumnFileName)), 1);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 1, 4, 5}));
  Header()->resizeSection(Details().HeaderItemOf(kStillColumnComment), 222);
  // The fourth marker shows up only once SetViewMode re-reads the list. That same call must leave
  // the moved and resized columns alone.
  AddUserMarker(2, 600);
  list_->SetViewMode(kStillViewDetails);
  EXPECT_EQ(Details().rowCount(), 4);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 1, 4, 5})) << "re-reading the list keeps the header";
  EXPECT_EQ(Width(kStillColumnComment), 222);
  list_.reset();

  ASSERT_EQ(RunProgram({"xmllint", "--noout", ColumnFile().string()}).exitCode, 0);
  // The prefix is only declared on the root. The unprefixed paths below match elements in no
  // namespace, so they also prove that the elements themselves do not use it.
  EXPECT_EQ(XPath("/*/namespace::*[name()='fernhill']"),
            "http://schemas.zarvo.invalid/sov5client/MarkListColumnSetting");
  EXPECT_EQ(XPath("count(/reportColumnSetting/columnInfo)"), "7");
  // Shown columns come first in display order, 0, 1, 4, 5, and the hidden ones follow by ID.
  // Hidden columns keep a width as well: 77 for Type as it was dragged, 60 for Channel and 120 for
  // the modified date, which was never shown.
  const struct {
    const char* item;
    const char* visible;
    const char* width;
  } written[] = {{"0", "1", "80"}, {"1", "1", "200"}, {"4", "1", "80"}, {"5", "1", "222"},
                 {"2", "0", "60"}, {"3", "0", "77"},  {"6", "0", "120"}};
  // XPath counts from one, hence i + 1. Addressing the entries by position checks their order
  // along with their values.
  for (size_t i = 0; i < std::size(written); ++i) {
    const std::string at = "/reportColumnSetting/columnInfo[" + std::to_string(i + 1) + "]/";
    SCOPED_TRACE(at);
    EXPECT_EQ(XPath(at + "columnItem"), written[i].item);
    EXPECT_EQ(XPath(at + "visible"), written[i].visible);
    EXPECT_EQ(XPath(at + "width"), written[i].width);
  }

  // The next list comes back as it was left.
  Open();
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 1, 4, 5}));
  EXPECT_EQ(Width(kStillColumnComment), 222);
}

TEST_F(StillListDetailsTest, RightClicksOpenTheStillMenuOnRowsAndTheChooserOnTheHeader) {
  Open();
  // Sends the context menu event straight to the widget, so the menu is open when the call
  // returns. The global position is worked out from the same point, as a real event would carry
  // both.
  const auto rightClick = [](QWidget* widget) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
  };
  // A menu that was closed can still be a child of the list, so only a visible one counts. The
  // cast gives both returns the same type, which the lambda's deduced return type requires.
  const auto openMenu = [this] {
    for (QMenu* menu : list_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
      if (menu->isVisible()) return menu;
    return static_cast<QMenu*>(nullptr);
  };
  rightClick(Header()->viewport());
  QMenu* chooser = openMenu();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(Texts(*chooser).back(), "Restore to factory settings");
  // The chooser has to be closed before the next click, or openMenu could find it again instead of
  // the still menu.
  chooser->close();
  rightClick(list_->DetailsView()->viewport());
  QMenu* still = openMenu();
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(Texts(*still).front(), "&View");
  still->close();
}

TEST_F(StillListDetailsTest, HidingEveryColumnOrRestoringGivesTheDefaultsLeftAligned) {
  Open();
  // The same command hides the time code and then shows it again. A column that is shown again
  // goes to the end, so the order becomes 0, 2, 3, 5, 4.
  list_->OnCommand(CStillListCtrl::kCommandColumnFirst + 4);
  list_->OnCommand(CStillListCtrl::kCommandColumnFirst + 4);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 2, 3, 5, 4}));
  EXPECT_TRUE(Alignment(kStillColumnTimeCode) & Qt::AlignLeft) << "shown by the chooser, left-aligned";
  // Moves a section without touching the model's columns, so the restore below has to undo the
  // header's own order as well.
  Header()->moveSection(0, 3);
  list_->OnCommand(CStillListCtrl::kCommandRestoreColumns);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 2, 3, 4, 5}));
  EXPECT_TRUE(Alignment(kStillColumnTimeCode) & Qt::AlignLeft) << "restored columns are left-aligned";

  list_.reset();
  // Closing has just written the restored columns. Without that file the next list starts from the
  // built-in defaults, where the time code is right-aligned, so the left alignment checked below
  // can only come from the restore.
  std::filesystem::remove(ColumnFile());
  Open();
  // Hides the five shown columns one by one. The fifth would leave an empty header, and the
  // defaults come back instead.
  for (const UINT position : {0U, 2U, 3U, 4U, 5U}) list_->OnCommand(CStillListCtrl::kCommandColumnFirst + position);
  EXPECT_EQ(HeaderIdsInDisplayOrder(), (std::vector<INT>{0, 2, 3, 4, 5})) << "hiding the last one restores all";
  EXPECT_TRUE(Alignment(kStillColumnTimeCode) & Qt::AlignLeft);
  // Position 20 lies beyond the chooser's seven columns. The command still counts as handled and
  // leaves the five shown columns as they are.
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandColumnFirst + 20));
  EXPECT_EQ(Details().columnCount(), 5) << "a stale menu's position changes nothing";
}

TEST_F(StillListDetailsTest, HeaderClicksSortByTheirColumnAndTheArrowFollows) {
  Open();
  // The loop expects ascending first, which holds only if Type is not the sort key yet; a click on
  // the current key would turn the direction round.
  ASSERT_NE(markers_->GetSortKey(), kStillColumnType);
  EXPECT_EQ(Header()->sortIndicatorSection(), Details().HeaderItemOf(markers_->GetSortKey()));
  const Qt::SortOrder orders[] = {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder};
  for (const Qt::SortOrder order : orders) {
    ClickHeader(kStillColumnType);
    EXPECT_EQ(markers_->GetSortKey(), kStillColumnType);
    EXPECT_EQ(markers_->IsSortAscending() != 0, order == Qt::AscendingOrder);
    EXPECT_EQ(Header()->sortIndicatorSection(), Details().HeaderItemOf(kStillColumnType));
    EXPECT_EQ(Header()->sortIndicatorOrder(), order);
  }
  // The third click left the order ascending, so the arrow really has to move here. It also leaves
  // the list descending for the next click, which must start its new column ascending all the
  // same.
  list_->OnCommand(CStillListCtrl::kCommandDescending);
  EXPECT_EQ(Header()->sortIndicatorOrder(), Qt::DescendingOrder) << "the menu's sorts move the arrow too";
  ClickHeader(kStillColumnChannel);
  EXPECT_EQ(markers_->GetSortKey(), kStillColumnChannel);
  EXPECT_NE(markers_->IsSortAscending(), 0) << "another column starts ascending";
  // A key whose column is hidden puts the arrow on the first item.
  list_->OnCommand(CStillListCtrl::kCommandSortDate);
  EXPECT_EQ(markers_->GetSortKey(), kStillColumnModifiedDate);
  EXPECT_EQ(Header()->sortIndicatorSection(), 0);
}

TEST_F(StillListDetailsTest, CheckBoxClicksToggleWithoutSelectingAndADoubleClickJumps) {
  Open();
  SettleThumbnails();
  CStillListDetailsView& view = *list_->DetailsView();
  const QModelIndex first = Cell(0, kStillColumnThumbnail);
  // Taken once, in viewport coordinates, and used again at the end of the test to click the same
  // spot when the box is gone.
  const StillDetailsCellGeometry geometry = view.CellGeometry(first);
  ASSERT_FALSE(geometry.checkBox.isEmpty());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, geometry.checkStrip.center());
  EXPECT_EQ(Marker(0)->checked, 1);
  EXPECT_TRUE(list_->SelectedRows().empty()) << "the click does not select";
  // Selects another row first, so the click on row 0's thumbnail below has a visible effect: the
  // selection moves from 1 to 0 while the check stays.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(Cell(1, kStillColumnType)).center());
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1})) << "one row, whatever its columns";
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, geometry.thumbnail.center());
  EXPECT_EQ(Marker(0)->checked, 1) << "a click beside the box selects";
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{0}));
  view.viewport()->repaint();
  SaveScreenshot(*list_, "checked and selected");
  list_->OnCommand(CStillListCtrl::kCommandSelectAll);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{0, 1, 2}));

  // Frame 1800 lies between 300 and 9000, so sorted by time in either direction it is row 1.
  const int userRow = Marker(1)->markerFrame == 1800 ? 1 : 0;
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(Cell(userRow, kStillColumnType)).center());
  const std::vector<RecordedMessage> jumps = MainMessages(CStillListModel::kJumpToFrameMessage);
  ASSERT_EQ(jumps.size(), 1U);
  EXPECT_EQ(jumps[0].wParam, 1800U);

  // The details view reads the setting at its view change only.
  ASSERT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
  EXPECT_FALSE(view.CellGeometry(first).checkBox.isEmpty());
  list_->SetViewMode(kStillViewDetails);
  EXPECT_TRUE(view.CellGeometry(first).checkBox.isEmpty());
  // The old strip is now an ordinary part of the cell: the click selects row 0, and its mark stays
  // at 1 from the first click.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, geometry.checkStrip.center());
  EXPECT_EQ(Marker(0)->checked, 1) << "without check boxes nothing toggles";
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{0}));
}

}  // namespace
