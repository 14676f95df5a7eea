// The report view over a clip document: header clicks and sort marks, the
// column menu and restore, auto-size, the column file's round trip and bad
// files, selection sync, label and star clicks, tooltips keyed by model
// index, the image cache's bound, and a screenshot checked at the computed
// cell rectangles.

#include <gtest/gtest.h>

#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/dialogs/CReportThumbnail.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/views/ClipViewMessages.h"
#include "YolFileBrowser/views/report/CClipReportView.h"
#include "YolFileBrowser/views/report/ReportCellGeometry.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "platform/ui/Dpi.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"

using platform::ComPtr;
using platform::QueryAs;
using Level = RecordingLogWriter::Level;

namespace {

// The view receives this through OnMessage with the sort mode in wParam. The tests send it
// themselves because mainFrame_ records requests and does not answer them.
constexpr UINT kSortChanged = 0xA00A;
// Written with full alpha because QImage::pixel returns ARGB. The strip is saved as PNG, which is
// lossless, so painted pixels can be compared for equality.
constexpr QRgb kThumbnailColour = 0xFF2080C0;

// A COLORREF keeps red in its lowest byte, the reverse of QRgb: 0x00FF9933 becomes red 51, green
// 153, blue 255.
QColor ColourOf(COLORREF color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

class ReportViewTest : public SettingsFixture {
 protected:
  ReportViewTest() {
    product_->browserFeatures = {0, 4, 11};
    product_->browserThumbnailFolder = platform::Utf8ToWide(thumbnails_.Path().string());
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    EXPECT_EQ(CreateColumnTable(log_.Get(), product_.Get(), table_.ReleaseAndGetAddressOf()), S_OK);
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, table_.Get(), holidays_.Path());
    // With the recording owner as the store's clip cache, label and star writes end up in
    // owner_->calls, and owner_->result decides whether they succeed.
    store_->clipCache = ComPtr<IYolClipCacheControl>(owner_.Get());
    // The seven default columns take 810 pixels by their factory widths. The rest leaves room for
    // columns that a test shows or widens, whose cells must lie inside the viewport to be clicked
    // or photographed.
    content_.resize(1400, 500);
    content_.show();
    MakeView();
    // Twelve frames of 400 by 225 side by side in one colour, so a pixel test holds whichever
    // frame the view cuts out.
    QImage strip(12 * 400, 225, QImage::Format_RGB32);
    strip.fill(kThumbnailColour);
    EXPECT_TRUE(strip.save(QString::fromStdString((thumbnails_.Path() / "strip.png").string())));
  }

  // The view reads the column file while it is being made, so a test that prepares the file must
  // do so before this call. A failed ASSERT leaves this helper but not the test that called it.
  void MakeView() {
    view_ = static_cast<CClipReportView*>(CreateClipView("ClipReportView", &content_, product_.Get(), doc_, settings_,
                                                         table_.Get(), log_.Get(), mainFrame_.Handle()));
    ASSERT_NE(view_, nullptr);
    view_->setGeometry(content_.rect());
    view_->show();
    // A fixed clock, 10 March 2024 at 12:00, keeps the NEW badge independent of the day the test
    // runs. The third value is the day of the week and not the day of the month.
    view_->now = [] { return SYSTEMTIME{2024, 3, 0, 10, 12, 0, 0, 0}; };
  }
  // Deleting the view is what writes the column file. The pointer is reset so that MakeView can
  // follow in the same test.
  void DestroyView() {
    delete view_;
    view_ = nullptr;
  }
  std::filesystem::path ColumnFile() const { return data_.Path() / "ReportColumn.xml"; }

  ClipDoubleSpec Spec(LONG checkSum, std::wstring title = L"") {
    ClipDoubleSpec spec;
    spec.checkSum = checkSum;
    spec.record.title = title.empty() ? L"Clip " + std::to_wstring(checkSum) : title;
    // This folder is not the one the strip was saved in. The picture is still found, because the
    // view looks for the file name in the browser's thumbnail folder.
    spec.record.multipleThumbnail = L"/recordings/thumbs/strip.png";
    spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
    return spec;
  }
  void Clips(const std::vector<ClipDoubleSpec>& specs) {
    auto clips = std::make_shared<ClipList>();
    for (const auto& spec : specs) clips->push_back(MakeClipDouble(spec));
    view_->SetClipDoc(clips, TRUE);
    view_->RefreshClips();
  }
  void PlainClips(int count) {
    std::vector<ClipDoubleSpec> specs;
    for (int i = 0; i < count; ++i) specs.push_back(Spec(i + 1));
    Clips(specs);
  }
  // These are in list column order, which stays as it is when a header section is dragged;
  // DisplayedIds gives the order on the screen.
  std::vector<INT> ShownIds() { return view_->Model().ColumnIds(); }
  // The ids in display order.
  std::vector<INT> DisplayedIds() {
    std::vector<INT> ids;
    for (const INT listColumn : view_->DisplayOrder()) ids.push_back(view_->Model().ColumnId(listColumn));
    return ids;
  }
  int ListColumnOf(INT id) { return view_->Model().ListColumnOf(id); }
  void ClickHeader(INT id) {
    QHeaderView* header = view_->horizontalHeader();
    const int listColumn = ListColumnOf(id);
    // The middle of the section is used because a press near its edge grabs the divider for
    // resizing. Events are processed afterwards so that posted requests reach the log.
    const QPoint point(header->sectionViewportPosition(listColumn) + header->sectionSize(listColumn) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();
  }
  // The search runs from the newest message back, and nullopt means that no sort was requested
  // since the log was last cleared.
  std::optional<WPARAM> LastSortRequest() {
    for (auto it = frameLog_.rbegin(); it != frameLog_.rend(); ++it)
      if (it->message == WM_CLIP_SORT_REQUEST) return it->wParam;
    return std::nullopt;
  }
  int Count(const std::vector<RecordedMessage>& log, UINT message) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& m) { return m.message == message; }));
  }
  // The clip must have its additional-info companion, as the pointer is used unchecked. Tests with
  // a clip that lacks it read the words of the others.
  DWORD Word(int index, bool favourite) {
    const auto info = QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[static_cast<size_t>(index)].Get());
    return favourite ? info->GetSpecialLabel() : info->GetLabel();
  }
  void Select(std::set<INT> clips) {
    // The document is changed first and the list then follows it; the other way round the list
    // would report the selection as a user's change.
    doc_->selection = std::move(clips);
    view_->ApplySelectionToList();
  }
  // The rectangle the picture columns draw in: the cell less its margins.
  QRect PictureRect(int row, INT id) {
    const float sy = platform::ui::GetDpiScale(view_->GetWnd()).y;
    // The inset is cut to whole pixels after scaling, 2 at scale 1 and 3 at scale 1.5, and is
    // taken from top and bottom but not from the sides.
    const int inset = static_cast<int>(2.0f * sy);
    return view_->ContentRect(view_->Model().index(row, ListColumnOf(id))).adjusted(0, inset, 0, -inset);
  }
  QImage Shot() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }

  TemporaryFolder holidays_;
  TemporaryFolder thumbnails_;
  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<IYolColumnTable> table_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<RecordingClipOwner> owner_ = RecordingClipOwner::Create();
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  // content_ is the view's parent and is declared after the document, settings and stores, so it
  // goes first and takes the view with it. The view still writes its column file then; data_
  // belongs to the base class and outlives these members.
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  CClipReportView* view_ = nullptr;
};

}  // namespace

TEST_F(ReportViewTest, MadeByNameWithTheSevenDefaultColumns) {
  EXPECT_EQ(view_->objectName(), "ClipReportView");
  EXPECT_EQ(view_->property("controlId").toInt(), 348);
  const auto kinds = ClipViewKinds();
  const auto kind =
      std::find_if(kinds.begin(), kinds.end(), [](const auto& k) { return k.windowName == "ClipReportView"; });
  ASSERT_NE(kind, kinds.end());
  EXPECT_EQ(kind->viewType, 3);
  EXPECT_EQ(ShownIds(), (std::vector<INT>{0, 1, 2, 5, 6, 8, 9}));
  // The factory widths, widened where the caption with its sort mark needs more.
  const int widths[] = {160, 160, 80, 130, 80, 80, 120};
  QHeaderView* header = view_->horizontalHeader();
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(header->sectionSize(i), std::max(widths[i], header->sectionSizeHint(i)))
        << header->model()->headerData(i, Qt::Horizontal).toString().toStdString();
  EXPECT_EQ(view_->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Title");
  EXPECT_FALSE(view_->Model().data(view_->Model().index(0, 0), Qt::DisplayRole).isValid()) << "no texts in the model";
}

TEST_F(ReportViewTest, EveryCaptionFitsItsFactoryColumnAlsoAfterARestore) {
  QHeaderView* header = view_->horizontalHeader();
  const auto captionsFit = [&] {
    for (int i = 0; i < header->count(); ++i)
      EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i))
          << header->model()->headerData(i, Qt::Horizontal).toString().toStdString();
  };
  captionsFit();
  // 20 pixels are too few for the caption, so the second check proves that a restore widens the
  // sections again and does not just reset the order.
  header->resizeSection(ListColumnOf(kColumnDuration), 20);
  ASSERT_TRUE(view_->RunColumnCommand(kCmdRestoreColumns));
  captionsFit();
  SaveScreenshot(*view_);
}

TEST_F(ReportViewTest, HeaderClicksAskForTheSortAndTheMarkFollowsTheDocument) {
  PlainClips(3);
  struct Step {
    INT column;
    std::optional<WPARAM> request;
  };
  // Even modes sort ascending and odd ones descending: 0 and 1 for Title, 2 and 3 for the
  // recording date, 4 for Duration. A second click on the marked column flips the direction, as 0,
  // 1, 0 shows for Title, and moving on to another column starts it ascending.
  const Step steps[] = {
      {kColumnRecDate, 3}, {kColumnRecDate, 2}, {kColumnRecDate, 3},  {kColumnTitle, 0},
      {kColumnTitle, 1},   {kColumnTitle, 0},   {kColumnDuration, 4},
  };
  for (const Step& step : steps) {
    frameLog_.clear();
    ClickHeader(step.column);
    ASSERT_EQ(LastSortRequest(), step.request) << "column " << step.column;
    // The main frame answers with the mode it stored.
    view_->OnMessage(kSortChanged, *step.request, 0);
    EXPECT_EQ(doc_->sortMode, static_cast<ClipSortMode>(*step.request));
  }
  EXPECT_EQ(view_->MarkOf(ListColumnOf(kColumnDuration)), SortMark::Ascending);
  EXPECT_EQ(view_->MarkOf(ListColumnOf(kColumnTitle)), SortMark::None);
  EXPECT_TRUE(doc_->selection.empty()) << "a header press selects no column";

  // A click whose sort the main frame does not confirm leaves the mark where it was.
  ClickHeader(kColumnTitle);
  EXPECT_EQ(view_->horizontalHeader()->sortIndicatorSection(), ListColumnOf(kColumnDuration));
}

TEST_F(ReportViewTest, CheckSumHasNoSortAndModesMarkTheirColumns) {
  PlainClips(2);
  // Column commands count positions in Columns(), which includes hidden columns. That is neither
  // the column id nor the list column, so the id has to be looked up here.
  const auto position = [&](INT id) {
    for (size_t i = 0; i < view_->Columns().size(); ++i)
      if (view_->Columns()[i].columnId == id) return static_cast<UINT>(i);
    ADD_FAILURE() << "no column " << id;
    return 0u;
  };
  ASSERT_TRUE(view_->RunColumnCommand(kCmdColumnFirst + position(kColumnSurgicalSite)));
  // Mode 51 is odd and therefore descending. It arrives without a click, so the mark must come
  // from the mode and not from the header.
  view_->OnMessage(kSortChanged, 51, 0);
  EXPECT_EQ(view_->MarkOf(ListColumnOf(kColumnSurgicalSite)), SortMark::Descending);
  EXPECT_EQ(view_->horizontalHeader()->sortIndicatorSection(), ListColumnOf(kColumnSurgicalSite));
  view_->ShowSortMark(92);
  EXPECT_EQ(view_->horizontalHeader()->sortIndicatorSection(), -1) << "mode 92 removes every mark";

  // The column table hides the check sum column by default; when it shows it, a click sorts nothing.
  if (table_->IsColumnValid(kColumnCheckSum)) {
    ASSERT_TRUE(view_->RunColumnCommand(kCmdColumnFirst + position(kColumnCheckSum)));
    frameLog_.clear();
    ClickHeader(kColumnCheckSum);
    EXPECT_FALSE(LastSortRequest());
  }
}

TEST_F(ReportViewTest, TheColumnMenuHidesShowsAndRestores) {
  const auto items = view_->ColumnMenuItems();
  ASSERT_EQ(items.size(), view_->Columns().size());
  EXPECT_EQ(items[0].command, kCmdColumnFirst);
  EXPECT_EQ(items[0].caption, L"Title");
  EXPECT_TRUE(items[0].checked);
  // Position 3 is a column that is hidden by default; the ids shown at the start jump from 2 to 5.
  EXPECT_FALSE(items[3].checked);

  // Hide Title after widening it; showing it again brings it back at the right end with that width.
  view_->horizontalHeader()->resizeSection(ListColumnOf(kColumnTitle), 123);
  // The same command hides a shown column and shows a hidden one. The width has to be saved on
  // hiding, since the header section that held it disappears.
  ASSERT_TRUE(view_->RunColumnCommand(kCmdColumnFirst));
  EXPECT_EQ(ListColumnOf(kColumnTitle), -1);
  EXPECT_EQ(view_->Columns()[0].width, 123);
  ASSERT_TRUE(view_->RunColumnCommand(kCmdColumnFirst));
  EXPECT_EQ(ShownIds().back(), kColumnTitle);
  EXPECT_EQ(DisplayedIds().back(), kColumnTitle);
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(ListColumnOf(kColumnTitle)), 123);

  // Commands past the column list change nothing.
  const std::vector<INT> before = ShownIds();
  // True means that the command lies in the column range, even where no column has that position.
  // One past kCmdColumnLast belongs to someone else, so it is refused.
  EXPECT_TRUE(view_->RunColumnCommand(kCmdColumnFirst + static_cast<UINT>(view_->Columns().size())));
  EXPECT_TRUE(view_->RunColumnCommand(kCmdColumnLast));
  EXPECT_FALSE(view_->RunColumnCommand(kCmdColumnLast + 1));
  EXPECT_EQ(ShownIds(), before);

  // Move, resize and add columns, then restore.
  view_->horizontalHeader()->moveSection(3, 0);
  view_->horizontalHeader()->resizeSection(1, 300);
  ASSERT_TRUE(view_->RunColumnCommand(kCmdColumnFirst + 3));
  ASSERT_TRUE(view_->RunColumnCommand(kCmdRestoreColumns));
  EXPECT_EQ(ShownIds(), (std::vector<INT>{0, 1, 2, 5, 6, 8, 9}));
  EXPECT_EQ(DisplayedIds(), ShownIds());
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(0), 160);
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(1), 160);
  EXPECT_FALSE(std::filesystem::exists(ColumnFile())) << "the file waits for the view to go";
}

TEST_F(ReportViewTest, AutoSizeFitsPicturesToTheRowHeightAndTextsToTheWidestClip) {
  Clips({Spec(1, L"a"), Spec(2, L"A much longer title than the others"), Spec(3, L"mid title")});
  view_->verticalHeader()->setDefaultSectionSize(20);
  const float sx = platform::ui::GetDpiScale(view_->GetWnd()).x;
  // A double-click on the label column's right divider.
  QHeaderView* header = view_->horizontalHeader();
  const int label = ListColumnOf(kColumnColorLabel);
  // One pixel inside the section's right edge, close enough for the header to take it as the
  // divider.
  const QPoint divider(header->sectionViewportPosition(label) + header->sectionSize(label) - 1, header->height() / 2);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
  // 96 is six label boxes of 16, the height a 20-pixel row leaves after the insets of 2 at scale
  // 1. With the cell margins the column becomes 104 wide.
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(ListColumnOf(kColumnColorLabel)),
            static_cast<int>(96.0f + 8.0f * sx));
  const int title = view_->fontMetrics().horizontalAdvance(QStringLiteral("A much longer title than the others"));
  view_->AutoSizeColumn(0);
  // The widest title is in the second of three clips, so measuring just the first or last would
  // fail. The 4 are the extra of the first list column.
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(0), static_cast<int>(static_cast<float>(title + 4) + 8.0f * sx));

  // With the three columns before it hidden, Label is the first list column and gets 4 more.
  for (UINT position : {0u, 1u, 2u}) view_->RunColumnCommand(kCmdColumnFirst + position);
  ASSERT_EQ(ListColumnOf(kColumnColorLabel), 0);
  view_->AutoSizeColumn(0);
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(0), static_cast<int>(100.0f + 8.0f * sx));
  const auto entry = std::find_if(view_->Columns().begin(), view_->Columns().end(),
                                  [](const auto& c) { return c.columnId == kColumnColorLabel; });
  EXPECT_EQ(entry->width, view_->horizontalHeader()->sectionSize(0)) << "the width is recorded";
}

TEST_F(ReportViewTest, AutoSizeMeasuresMaskedFieldsAsTheyArePainted) {
  std::vector<ClipDoubleSpec> specs = {Spec(1), Spec(2)};
  specs[0].record.medicalTexts = L"A very long patient name that the mask hides";
  specs[1].record.medicalTexts = L"Short";
  Clips(specs);
  // Finds the command position of the column, which is hidden at first and has to be shown before
  // it can be measured.
  size_t position = 0;
  while (view_->Columns()[position].columnId != kColumnPatientName) ++position;
  ASSERT_TRUE(view_->RunColumnCommand(kCmdColumnFirst + static_cast<UINT>(position)));
  const int listColumn = ListColumnOf(kColumnPatientName);
  const float sx = platform::ui::GetDpiScale(view_->GetWnd()).x;
  const auto widthOf = [&](const QString& text) {
    return static_cast<int>(static_cast<float>(view_->fontMetrics().horizontalAdvance(text)) + 8.0f * sx);
  };
  view_->AutoSizeColumn(listColumn);
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(listColumn),
            widthOf(QStringLiteral("A very long patient name that the mask hides")));
  // The general switch and the column's own mask are both set. AutoSizeColumn reads them when
  // called, so no refresh is needed in between, and the new width is that of eight asterisks
  // however long the name is.
  settings_->SetUseMedicalInfoMask(1);
  settings_->SetMedicalInfoMask(kColumnPatientName, 1);
  view_->AutoSizeColumn(listColumn);
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(listColumn), widthOf(QStringLiteral("********")));
}

TEST_F(ReportViewTest, TheLayoutRoundTripsThroughTheColumnFile) {
  QHeaderView* header = view_->horizontalHeader();
  // moveSection works with visual positions, so the list column is converted first; 0 is the left
  // end.
  header->moveSection(header->visualIndex(ListColumnOf(kColumnComment)), 0);
  header->resizeSection(ListColumnOf(kColumnDuration), 97);
  view_->RunColumnCommand(kCmdColumnFirst + 7);  // Favorites hidden
  view_->RunColumnCommand(kCmdColumnFirst + 3);  // movie file count shown
  const std::vector<INT> displayed = DisplayedIds();
  // Read before the view goes: the file must hold one entry for each candidate column, hidden ones
  // included, and there is no view left to ask later.
  const size_t candidates = view_->Columns().size();
  DestroyView();
  ASSERT_TRUE(std::filesystem::exists(ColumnFile()));
  EXPECT_TRUE(XmllintAccepts(ColumnFile()));
  // Entries are written in display order, so the comment column, id 9, comes first after the move.
  EXPECT_EQ(XPathString(ColumnFile(), "/reportColumnSetting/columnInfo[1]/columnIndex"), "9");
  EXPECT_EQ(XPathCount(ColumnFile(), "/reportColumnSetting/columnInfo"), static_cast<int>(candidates));
  MakeView();
  EXPECT_EQ(DisplayedIds(), displayed);
  EXPECT_EQ(view_->horizontalHeader()->sectionSize(ListColumnOf(kColumnDuration)), 97);
  EXPECT_EQ(ListColumnOf(kColumnFavoriteLabel), -1);
}

TEST_F(ReportViewTest, BadOrdersInTheColumnFileAreCompletedInListOrder) {
  // The fixture's view writes its own layout when it is deleted, so it has to go before the test
  // writes the file; later it would overwrite it.
  DestroyView();
  const auto entry = [](int id, int visible, int width) {
    return "<columnInfo><columnIndex>" + std::to_string(id) + "</columnIndex><visible>" + std::to_string(visible) +
           "</visible><width>" + std::to_string(width) + "</width></columnInfo>";
  };
  struct Case {
    const char* what;
    std::string entries;
    std::vector<INT> displayed;
  };
  // An order is followed if it names the shown columns once each, as the first case does. A
  // partial one is dropped: 9, 0 does not put 9 in front but gives list order. Visibility is still
  // honoured, so the hidden 2 stays away in the garbage case.
  const Case cases[] = {
      {"a permutation",
       entry(9, 1, 50) + entry(0, 1, 60) + entry(1, 1, 70) + entry(2, 1, 80) + entry(5, 1, 90) + entry(6, 1, 40) +
           entry(8, 1, 30),
       {9, 0, 1, 2, 5, 6, 8}},
      {"partial: shown defaults missing", entry(9, 1, 50) + entry(0, 1, 60), {0, 1, 2, 5, 6, 8, 9}},
      {"duplicates", entry(9, 1, 50) + entry(9, 1, 50) + entry(0, 1, 60) + entry(1, 1, 1), {0, 1, 2, 5, 6, 8, 9}},
      {"out of range ids", entry(999, 1, 50) + entry(-5, 1, 50) + entry(8, 1, 30), {0, 1, 2, 5, 6, 8, 9}},
      {"garbage values",
       "<columnInfo><columnIndex>x</columnIndex><visible>1</visible></columnInfo>" + entry(2, 0, 10),
       {0, 1, 5, 6, 8, 9}},
      {"widths no header can take",
       entry(0, 1, 2147483647) + entry(1, 1, 2147483647) + entry(2, 1, -40),
       {0, 1, 2, 5, 6, 8, 9}},
  };
  for (const Case& c : cases) {
    WriteWholeFile(ColumnFile(), "<?xml version=\"1.0\"?><reportColumnSetting>" + c.entries + "</reportColumnSetting>");
    MakeView();
    EXPECT_EQ(DisplayedIds(), c.displayed) << c.what;
    for (int i = 0; i < view_->horizontalHeader()->count(); ++i) {
      EXPECT_GE(view_->horizontalHeader()->sectionSize(i), 0) << c.what;
      EXPECT_LE(view_->horizontalHeader()->sectionSize(i), 0xFFFF) << c.what;
    }
    // Whatever the file said, the display order must be a permutation of the list columns: sorted,
    // it reads 0, 1, 2 and so on without gaps or repeats.
    std::vector<INT> order = view_->DisplayOrder();
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<INT>(i)) << c.what;
    // Clips are added and painted so that the repaired widths and order are also used for drawing,
    // not just reported by the header.
    PlainClips(2);
    Shot();
    DestroyView();
    EXPECT_TRUE(XmllintAccepts(ColumnFile())) << c.what;
  }
}

TEST_F(ReportViewTest, TheDocumentSelectionIsTheMaster) {
  PlainClips(6);
  // The range spans the seven default columns, 0 to 6, so rows 1 and 2 are selected whole, as a
  // user's selection would be.
  view_->selectionModel()->select(QItemSelection(view_->Model().index(1, 0), view_->Model().index(2, 6)),
                                  QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(doc_->selection, (std::set<INT>{1, 2}));
  // The notification is posted, so it reaches the log when events are processed. The document's
  // selection was already right before that.
  QCoreApplication::processEvents();
  EXPECT_GE(Count(frameLog_, WM_CLIP_SELECTION_CHANGED), 1);

  frameLog_.clear();
  Select({0, 4, 5});
  QCoreApplication::processEvents();
  EXPECT_EQ(Count(frameLog_, WM_CLIP_SELECTION_CHANGED), 0) << "the guard keeps the push quiet";
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 4, 5}));
  EXPECT_TRUE(view_->selectionModel()->isRowSelected(4, {}));
  EXPECT_FALSE(view_->selectionModel()->isRowSelected(1, {}));
  EXPECT_EQ(view_->currentIndex().row(), 5) << "the focus ends on the last selected row";

  // A re-sort keeps the same clips selected, wherever they move.
  const LONG first = (*doc_->clips)[0]->GetCheckSum();
  view_->OnMessage(kSortChanged, 1, 0);
  std::set<LONG> selected;
  for (const INT index : doc_->selection) selected.insert((*doc_->clips)[static_cast<size_t>(index)]->GetCheckSum());
  EXPECT_TRUE(selected.contains(first));
  EXPECT_EQ(selected.size(), 3u);
  std::set<INT> listRows;
  for (const QModelIndex& row : view_->selectionModel()->selectedRows()) listRows.insert(row.row());
  EXPECT_EQ(listRows, doc_->selection);
}

TEST_F(ReportViewTest, DoubleClickAndReturnFollowTheSetting) {
  PlainClips(3);
  // The double-click setting and the message that the view posts to its parent, content_, for it.
  const std::pair<INT, UINT> cases[] = {{0, 0xA028}, {1, 0xA00F}, {2, 0xA011}};
  const QRect cell = view_->visualRect(view_->Model().index(1, 0));
  for (const auto& [type, message] : cases) {
    settings_->SetDblClickType(type);
    contentLog_.clear();
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(contentLog_.empty()) << type;
    EXPECT_EQ(contentLog_.back().message, message);
  }
  settings_->SetDblClickType(0);
  Select({2});
  contentLog_.clear();
  // The key goes to the view and the mouse clicks to the viewport, because that is where a scroll
  // area receives each of them.
  QTest::keyClick(view_, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Count(contentLog_, 0xA028), 1);
}

TEST_F(ReportViewTest, ALabelBoxClickDecidesByTheClickedClipForTheWholeSelection) {
  std::vector<ClipDoubleSpec> specs;
  for (int i = 0; i < 4; ++i) specs.push_back(Spec(i + 1));
  // Labels count down from the highest bit: label 1 is 0x80000000, label 2 is 0x40000000 and label
  // 5 is 0x08000000.
  specs[1].record.label = 0x40000000 | 0x08000000;
  Clips(specs);
  view_->verticalHeader()->setDefaultSectionSize(24);
  Select({0, 1, 3});
  // Box 1 is label 2, which clip 1 has, so the click clears it for clips 0, 1 and 3, though two of
  // them did not have it. The cache gets one call with three check sums and not one call for each
  // clip.
  const auto boxes = LabelBoxes(PictureRect(1, kColumnColorLabel));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, boxes[1].center());
  EXPECT_EQ(Word(0, false), 0u);
  EXPECT_EQ(Word(1, false), 0x08000000u) << "label 2 cleared, label 5 kept";
  EXPECT_EQ(Word(2, false), 0u) << "not selected";
  ASSERT_EQ(owner_->calls.size(), 1u);
  EXPECT_EQ(owner_->calls[0].operation, "label");
  EXPECT_EQ(owner_->calls[0].set, FALSE);
  EXPECT_EQ(owner_->calls[0].mask, 0x40000000u);
  EXPECT_EQ(owner_->calls[0].checkSums.size(), 3u);
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 1, 3})) << "the click changes no selection";

  // The no-label box clears every bit of the clicked clip and the selection.
  Select({1, 2});
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    LabelBoxes(PictureRect(2, kColumnColorLabel))[5].center());
  EXPECT_EQ(Word(1, false), 0u);
  ASSERT_EQ(owner_->calls.size(), 2u);
  EXPECT_EQ(owner_->calls[1].mask, 0xFFFFFFFFu);

  // The star: the clicked clip alone when it is not selected.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    StarBox(PictureRect(0, kColumnFavoriteLabel)).center());
  // Row 0 is outside the selection of 1 and 2, so it alone is changed.
  EXPECT_EQ(Word(0, true), kFavoriteBit);
  EXPECT_EQ(Word(1, true), 0u);
  ASSERT_EQ(owner_->calls.size(), 3u);
  EXPECT_EQ(owner_->calls[2].operation, "specialLabel");
  EXPECT_EQ(owner_->calls[2].set, TRUE);
}

TEST_F(ReportViewTest, ALabelClickIsNotTakenWithoutPermissionOrWithoutWords) {
  std::vector<ClipDoubleSpec> specs;
  for (int i = 0; i < 3; ++i) specs.push_back(Spec(i + 1));
  // This clip has no additional-info companion, so there is no label word to change.
  specs[2].absent = {ClipCompanion::Additional};
  Clips(specs);
  view_->verticalHeader()->setDefaultSectionSize(24);

  // Nothing selected: the press selects the row instead.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    LabelBoxes(PictureRect(0, kColumnColorLabel))[0].center());
  // A box works on an unselected row while other clips are selected, as the star click in the test
  // before shows. With an empty selection it counts as an ordinary click.
  EXPECT_EQ(Word(0, false), 0u);
  EXPECT_EQ(doc_->selection, (std::set<INT>{0}));

  // A selected clip without its words: no clip changes, nothing is written.
  Select({0, 1, 2});
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    LabelBoxes(PictureRect(0, kColumnColorLabel))[0].center());
  // It is all or nothing: clips 0 and 1 could be changed, but clip 2 could not, so they are left
  // alone and the cache is not called.
  EXPECT_EQ(Word(0, false), 0u);
  EXPECT_EQ(Word(1, false), 0u);
  EXPECT_TRUE(owner_->calls.empty());

  // A cache that refuses: the words come back and the refusal is an error.
  Select({0, 1});
  owner_->result = E_FAIL;
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier,
                    LabelBoxes(PictureRect(0, kColumnColorLabel))[0].center());
  // The call was made and refused. The words in memory must then go back to their old values, or
  // the view would show a label that was not stored.
  EXPECT_EQ(owner_->calls.size(), 1u);
  EXPECT_EQ(Word(0, false), 0u);
  EXPECT_EQ(Word(1, false), 0u);
  EXPECT_EQ(log_->Count(Level::Error, L"clip label update failed"), 1);
}

TEST_F(ReportViewTest, TooltipsForCutOffTextsThumbnailsAndRowsPastSixteenBits) {
  const std::wstring longTitle(200, L'x');
  Clips({Spec(1, L"fits"), Spec(2, longTitle)});
  // Text is returned when the cell cuts it off; a title that fits gives no tip, as it could be
  // read anyway.
  const ReportCellTip fits = view_->GetToolTipText(view_->Model().index(0, 0));
  EXPECT_FALSE(fits.text);
  EXPECT_FALSE(fits.thumbnailPopup);
  const ReportCellTip cut = view_->GetToolTipText(view_->Model().index(1, 0));
  ASSERT_TRUE(cut.text);
  EXPECT_EQ(*cut.text, longTitle);
  EXPECT_TRUE(view_->GetToolTipText(view_->Model().index(0, ListColumnOf(kColumnThumbnail))).thumbnailPopup);
  EXPECT_FALSE(view_->GetToolTipText(view_->Model().index(5, 0)).text) << "no row, no tip";

  // Row 65537 is its own row, not row 1 again.
  std::vector<ClipDoubleSpec> specs(65538);
  // Only the last clip has a long title. 65537 in sixteen bits is 1, so a row number cut to that
  // size would find the short title of row 1 and give no tip.
  for (size_t i = 0; i < specs.size(); ++i) {
    specs[i].checkSum = static_cast<LONG>(i + 1);
    specs[i].record.title = i + 1 == specs.size() ? longTitle : L"short";
  }
  Clips(specs);
  EXPECT_TRUE(view_->GetToolTipText(view_->Model().index(65537, 0)).text);
  EXPECT_FALSE(view_->GetToolTipText(view_->Model().index(1, 0)).text);
}

TEST_F(ReportViewTest, ThumbnailsAreCachedWithinTheLimit) {
  PlainClips(6);
  view_->verticalHeader()->setDefaultSectionSize(24);
  // The limit keeps one picture fewer than its number, 3 for 4, and both 1 and 0 keep none. At 24
  // pixels a row the six clips are visible together, so a single paint loads them.
  const struct {
    INT limit;
    size_t kept;
  } cases[] = {{10000, 6}, {4, 3}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    settings_->SetMaxClipThumbnailCacheCount(c.limit);
    // Pictures from the previous limit would otherwise still be there and be counted.
    view_->Cache().Clear();
    Shot();
    EXPECT_EQ(view_->Cache().Count(), c.kept) << "limit " << c.limit;
  }
  // A clip's status change drops its picture only.
  settings_->SetMaxClipThumbnailCacheCount(10000);
  Shot();
  EXPECT_EQ(view_->UpdateClipStatus((*doc_->clips)[2].Get()), S_OK);
  // One of six pictures is gone, and the next line shows that it was the changed clip's.
  EXPECT_EQ(view_->Cache().Count(), 5u);
  EXPECT_EQ(view_->Cache().Find(2), nullptr);
  EXPECT_EQ(view_->UpdateClipStatus(nullptr), E_FAIL);

  // Taller rows draw the picture anew at the new size.
  view_->horizontalHeader()->resizeSection(ListColumnOf(kColumnThumbnail), 200);
  view_->verticalHeader()->setDefaultSectionSize(48);
  // The point lies near the bottom of the taller box, where a cached picture made for 24-pixel
  // rows would not reach. The column is widened first so that its width does not limit the
  // picture.
  const QRect box = ThumbnailBox(PictureRect(0, kColumnThumbnail));
  EXPECT_EQ(Shot().pixel(box.center().x(), box.bottom() - 3), kThumbnailColour);
}

TEST_F(ReportViewTest, ScreenshotWithLabelsStarThumbnailAndBadges) {
  std::vector<ClipDoubleSpec> specs;
  for (int i = 0; i < 3; ++i) specs.push_back(Spec(i + 1));
  specs[0].record.label = 0x80000000;
  specs[0].record.specialLabel = kFavoriteBit;
  // 28 hours before the fixed clock, so NEW is due; the January clip is long past the period.
  specs[0].record.recordDate = Date(2024, 3, 9, 8);
  specs[1].record.recordDate = Date(2024, 1, 5);
  specs[1].record.clipType = kClipTypeAnalysed;
  specs[2].record.multipleThumbnail = L"/recordings/thumbs/missing.png";
  Clips(specs);
  view_->OnMessage(kSortChanged, 1, 0);  // titles descending: clip 3, 2, 1
  view_->verticalHeader()->setDefaultSectionSize(36);
  view_->horizontalHeader()->resizeSection(ListColumnOf(kColumnThumbnail), 200);
  const QImage shot = Shot();
  SaveScreenshot(*view_);
  // The descending titles reverse the rows, so the specs' indexes cannot be used as row numbers
  // below.
  const int rowOfClip1 = 2;
  const int rowOfClip2 = 1;
  const int rowOfClip3 = 0;

  const auto boxes = LabelBoxes(PictureRect(rowOfClip1, kColumnColorLabel));
  const float sx = platform::ui::GetDpiScale(view_->GetWnd()).x;
  const float sy = platform::ui::GetDpiScale(view_->GetWnd()).y;
  EXPECT_EQ(shot.pixelColor(boxes[0].center()), ColourOf(settings_->GetLabelColor(0))) << "label 1 set";
  EXPECT_EQ(shot.pixelColor(boxes[0].topLeft()), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(boxes[1].center()), PaledColour(ColourOf(settings_->GetLabelColor(1))));
  EXPECT_EQ(shot.pixelColor(boxes[1].topLeft()), QColor(192, 192, 192));
  // The cross is drawn within the scaled inside of the box. Its arms meet in the centre, and just
  // below the middle of the top edge the white ground shows between them.
  const QRect none = BoxInside(boxes[5], sx, sy);
  EXPECT_EQ(shot.pixelColor(none.center()), QColor(255, 0, 0)) << "the cross";
  EXPECT_EQ(shot.pixelColor(none.center().x(), none.top() + 1), QColor(Qt::white));

  const QRect star = StarBox(PictureRect(rowOfClip1, kColumnFavoriteLabel));
  const QColor gold = shot.pixelColor(star.center());
  EXPECT_GT(gold.red(), 200);
  EXPECT_LT(gold.blue(), 80) << "gold for a favourite";
  const QColor grey = shot.pixelColor(StarBox(PictureRect(rowOfClip2, kColumnFavoriteLabel)).center());
  EXPECT_EQ(grey.red(), grey.blue()) << "grey otherwise";

  const QRect thumbnail = ThumbnailBox(PictureRect(rowOfClip1, kColumnThumbnail));
  EXPECT_EQ(shot.pixel(thumbnail.center()), kThumbnailColour);
  EXPECT_EQ(shot.pixelColor(thumbnail.topLeft()), QColor(Qt::black)) << "the black frame";
  const QRect missing = ThumbnailBox(PictureRect(rowOfClip3, kColumnThumbnail));
  EXPECT_EQ(shot.pixelColor(missing.center()), RowColour(false, false, rowOfClip3)) << "no file: the row colour";

  // NEW for the clip recorded a day before now, none for the older one, which shows the analysis badge.
  const int badgeX = thumbnail.right() + 1 + static_cast<int>(4.0f * sx) + 3;
  const QColor badge = shot.pixelColor(badgeX, thumbnail.center().y());
  EXPECT_GT(badge.red(), 180);
  EXPECT_LT(badge.green(), 100) << "the NEW badge";
  const QRect older = ThumbnailBox(PictureRect(rowOfClip2, kColumnThumbnail));
  const QColor analysed = shot.pixelColor(older.right() + 1 + static_cast<int>(4.0f * sx) + 3, older.center().y());
  EXPECT_GT(analysed.green(), analysed.red()) << "the analysis badge";

  EXPECT_EQ(shot.pixelColor(5, shot.height() - 3), QColor::fromRgb(kReportBackground)) << "below the last row";
}

TEST_F(ReportViewTest, RestingOnAThumbnailShowsThePopupOnlyWhenAPictureLoads) {
  std::vector<ClipDoubleSpec> specs = {Spec(1), Spec(2)};
  specs[1].record.multipleThumbnail = L"/recordings/thumbs/missing.png";
  Clips(specs);
  // The help event is sent directly, which spares the test the wait for the tooltip timer.
  const auto rest = [&](int row) {
    const QRect cell = view_->visualRect(view_->Model().index(row, ListColumnOf(kColumnThumbnail)));
    QHelpEvent help(QEvent::ToolTip, cell.center(), view_->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view_->viewport(), &help);
  };
  // The row without a picture comes first, while no popup exists yet; after a successful one the
  // pointer could be left over from that.
  rest(1);
  EXPECT_EQ(view_->ThumbnailPopup(), nullptr) << "no picture, no popup";
  rest(0);
  ASSERT_NE(view_->ThumbnailPopup(), nullptr);
  EXPECT_TRUE(view_->ThumbnailPopup()->isVisible());
  EXPECT_TRUE(view_->ThumbnailPopup()->IsResting());
}

namespace {

class RecordingDrags final : public platform::ui::DragRunner {
 public:
  // A real drag would run its own event loop until the drop. This one notes the formats and
  // returns at once, as if no target had accepted it.
  Qt::DropAction Run(QDrag& drag, Qt::DropActions, Qt::DropAction) override {
    formats.push_back(drag.mimeData() ? drag.mimeData()->formats() : QStringList());
    return Qt::IgnoreAction;
  }
  std::vector<QStringList> formats;
};

}  // namespace

TEST_F(ReportViewTest, DraggingARowDragsTheSelectedClips) {
  ScopedServices services;
  RecordingDrags drags;
  services->drags = &drags;
  PlainClips(3);
  const QPoint start = view_->visualRect(view_->Model().index(1, 0)).center();
  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, start);
  // Three times the start distance, so the move counts as a drag. It may end over a lower row,
  // which must not extend the selection to that row.
  const QPoint end = start + QPoint(0, 3 * QApplication::startDragDistance());
  // The first move enters the dragging state, the next starts the drag.
  for (int i = 0; i < 2; ++i) {
    // The event names the left button as held; without it the view would see a plain move and
    // start no drag.
    QMouseEvent move(QEvent::MouseMove, end, view_->viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view_->viewport(), &move);
  }
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, end);
  ASSERT_EQ(drags.formats.size(), 1u);
  EXPECT_FALSE(drags.formats[0].isEmpty());
  EXPECT_EQ(doc_->selection, (std::set<INT>{1}));
  // The flag must be back at 0 even though the drag ended without a drop.
  EXPECT_EQ(doc_->dragging, 0);
}

TEST_F(ReportViewTest, ContainedStillsFirstWhenTheSettingAsksAndGeneratedThumbnailsOtherwise) {
  QImage still(320, 240, QImage::Format_RGB32);
  still.fill(QColor(200, 30, 30));
  const std::string stillPath = (thumbnails_.Path() / "chapter.png").string();
  ASSERT_TRUE(still.save(QString::fromStdString(stillPath)));
  std::vector<ClipDoubleSpec> specs = {Spec(1), Spec(2)};
  // This clip has both a chapter still and the strip, so the colour tells which of them was
  // chosen.
  specs[0].record.chapters = 1;
  specs[0].record.chapterStills = {platform::Utf8ToWide(stillPath)};
  Clips(specs);
  view_->verticalHeader()->setDefaultSectionSize(36);
  view_->horizontalHeader()->resizeSection(ListColumnOf(kColumnThumbnail), 200);

  settings_->SetClipThumbnailType(1);
  QImage shot = Shot();
  const QRect withStill = ThumbnailBox(PictureRect(0, kColumnThumbnail));
  EXPECT_EQ(shot.pixelColor(withStill.center()), QColor(200, 30, 30)) << "the chapter's still";
  const QRect without = ThumbnailBox(PictureRect(1, kColumnThumbnail));
  EXPECT_EQ(shot.pixel(without.center()), kThumbnailColour) << "no chapter: the generated thumbnail";

  settings_->SetClipThumbnailType(0);
  // A cached picture would still show the chapter's still, so it is dropped and made again under
  // the new setting.
  view_->Cache().Clear();
  shot = Shot();
  EXPECT_EQ(shot.pixel(withStill.center()), kThumbnailColour) << "type 0 ignores the still";
}

TEST_F(ReportViewTest, TheFocusedRowIsFramedAndSelectedRowsAreBlueWhileTheListHasTheFocus) {
  PlainClips(3);
  // A widget can have the focus only in the active window, so the window is activated before the
  // focus is set.
  QApplication::setActiveWindow(&content_);
  view_->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(view_->hasFocus());
  Select({1});
  const QImage shot = Shot();
  const QRect title = view_->visualRect(view_->Model().index(1, ListColumnOf(kColumnTitle)));
  EXPECT_EQ(shot.pixelColor(title.right() - 4, title.center().y()), QColor(51, 153, 255));
  int dark = 0;
  // The frame is dotted, so no single pixel is sure to be dark. The dark ones along the row's top
  // are counted instead.
  for (int x = title.left(); x < title.right(); ++x) dark += qGray(shot.pixel(x, title.top())) < 64 ? 1 : 0;
  EXPECT_GT(dark, 10) << "the dotted frame along the row's top";
  const QRect other = view_->visualRect(view_->Model().index(2, ListColumnOf(kColumnTitle)));
  EXPECT_EQ(shot.pixelColor(other.left() + 20, other.top()), RowColour(false, true, 2)) << "no frame elsewhere";

  // Row 1 is still selected, but without the focus its blue turns to grey.
  view_->clearFocus();
  EXPECT_EQ(Shot().pixelColor(title.right() - 4, title.center().y()), QColor(192, 192, 192));
}
