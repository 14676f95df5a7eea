// The thumbnail list view: its row geometry as a table, the grids drawn from
// a generated strip, from chapter stills or from both, what the cache keeps,
// the press rules and the favourite mark, with screenshots of the view.

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/views/CClipThumbListView.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "platform/text/Path.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"

using platform::ComPtr;

namespace {

// One table row: the scale, tile and width go in, the last three values are expected. For the
// first row, 1000 px less a 10 px margin on each side leaves 980, which holds 4 tiles of 200.
// Twelve frames then need 3 grid rows, and the height is 3 * 112 + 36 = 372.
struct RowCase {
  float scale;
  QSize tile;
  int width;
  int cells;
  int gridRows;
  int rowHeight;
};

}  // namespace

TEST(ThumbListGeometry, RowsCellsAndMarks) {
  const RowCase cases[] = {
      {1.0f, {200, 112}, 1000, 4, 3, 372},   // 50 % at 96 DPI
      {1.0f, {200, 112}, 1100, 5, 3, 372},   // fifteen cells for twelve frames
      {1.0f, {200, 112}, 2700, 13, 1, 148},  // one row of twelve
      {1.5f, {300, 168}, 1000, 3, 4, 726},   // 144 DPI
      {1.0f, {400, 225}, 300, 0, 1, 261},    // narrower than one cell
  };
  for (const RowCase& c : cases) {
    // The margins grow with the scale too: at 1.5 the 1000 px row keeps 970, or 3 tiles of 300,
    // and its height is 4 * 168 + 54 = 726. The last argument is the mark size, 18 px at scale 1
    // and 27 at 1.5.
    ThumbListGeometry geometry{c.scale, c.scale, c.tile, c.width, static_cast<int>(18 * c.scale)};
    SCOPED_TRACE(testing::Message() << c.width << " px at " << c.scale);
    EXPECT_EQ(geometry.CellsPerRow(), c.cells);
    EXPECT_EQ(geometry.GridRows(), c.gridRows);
    EXPECT_EQ(geometry.RowHeight(), c.rowHeight);
    EXPECT_EQ(geometry.Row(2).top(), 2 * c.rowHeight);
    // A row wide enough for 13 cells still draws 12, one for each frame, and a row narrower than
    // one tile draws none although it keeps the height of one grid row.
    EXPECT_EQ(geometry.DrawnCells(geometry.Inner(geometry.Row(0))), std::min(c.cells, 12));
  }

  const ThumbListGeometry geometry{1.0f, 1.0f, {200, 112}, 1000, 18};
  // Row 1 starts at 372, and the inner rectangle is inset by 10 px at the sides and 6 px above and
  // below, giving 378 and a height of 360.
  const QRect inner = geometry.Inner(geometry.Row(1));
  EXPECT_EQ(inner, QRect(10, 378, 980, 360));
  EXPECT_EQ(geometry.PlayMark(inner.topLeft()), QRect(18, 381, 18, 18));
  EXPECT_EQ(geometry.Star(inner), QRect(821, 381, 18, 18));
  EXPECT_EQ(geometry.LabelMark(inner, 0), QRect(849, 381, 18, 18));
  // QRect::right() is the last pixel inside, hence the + 1 on both sides. Marks are 23 px apart,
  // so mark 5 starts at 849 + 5 * 23 = 964 and ends at 982, which is 990 - 8.
  EXPECT_EQ(geometry.LabelMark(inner, 5).right() + 1, inner.right() + 1 - 8) << "the marks end 8 px before the edge";
  EXPECT_EQ(geometry.Title(inner), QRect(38, 378, 821 - 38, 24));
  EXPECT_EQ(geometry.Thumbnail(inner), QRect(10, 408, 200, 112));
  // The grid starts below the 24 px title and takes the rest of the inner height: 24 + 3 * 112 =
  // 360.
  EXPECT_EQ(geometry.Grid(inner, 4), QRect(10, 402, 800, 336));
  // Cells run row by row: with 4 to a row, cell 5 is column 1 of row 1, so x is 10 + 200 and y is
  // 402 + 112.
  EXPECT_EQ(geometry.Cell(geometry.Grid(inner, 4), 4, 5), QRect(210, 514, 200, 112));
}

namespace {

// Frame n of a generated strip is grey level 10 + 20 n; a still is one colour.
QColor FrameColour(int frame) { return QColor(10 + 20 * frame, 10 + 20 * frame, 10 + 20 * frame); }
// The red part of 200 with no blue keeps every still apart from the grey frames.
QColor StillColour(int still) { return QColor(200, 40 * still, 0); }

// Builds the view over a real document and settings, with image files in temporary folders. Tests
// fill the document through Clips, paint with Shot and compare single pixels, so a cell's colour
// tells which frame or still was drawn there.
class ThumbListViewTest : public SettingsFixture {
 protected:
  ThumbListViewTest() {
    product_->browserThumbnailFolder = platform::Utf8ToWide(thumbnails_.Path().string());
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    settings_->SetDisplayClipIconBadge(0);
    settings_->SetDisplayNewIconBadge(0);
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, nullptr, holidays_.Path());
    // The cast is unchecked and relies on the factory making the thumbnail list for this name.
    view_ = static_cast<CClipThumbListView*>(CreateClipView("ClipListView", &content_, product_.Get(), doc_, settings_,
                                                            nullptr, log_.Get(), mainFrame_.Handle()));
    Resize(1000);
    content_.show();
    view_->show();
    WriteStrip();
  }

  void Resize(int clientWidth) {
    // The outer widget is made wider than the wanted client width to leave room for the vertical
    // scroll bar, as the cell count depends on the width that remains.
    content_.resize(clientWidth + view_->verticalScrollBar()->sizeHint().width() + 4, 480);
    view_->setGeometry(content_.rect());
    QCoreApplication::processEvents();
  }

  void WriteStrip() {
    // Twelve frames of 400 x 225 side by side, the tile size at 100 %. Flat colours mean that
    // scaling down to 200 x 112 leaves the centre of each cell unchanged.
    QImage strip(12 * 400, 225, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int frame = 0; frame < 12; ++frame) painter.fillRect(frame * 400, 0, 400, 225, FrameColour(frame));
    ASSERT_TRUE(strip.save(QString::fromStdString((thumbnails_.Path() / "strip.png").string())));
    for (int still = 0; still < 5; ++still) {
      QImage image(320, 180, QImage::Format_RGB32);
      image.fill(StillColour(still));
      ASSERT_TRUE(image.save(QString::fromStdString(StillPath(still).string())));
    }
  }

  std::filesystem::path StillPath(int still) { return stills_.Path() / ("still" + std::to_string(still) + ".png"); }

  // withStrip: the clip's multiple thumbnail has its copy in the browser's folder.
  void Clips(int count, bool withStrip, int stills = 0) {
    // Clip i gets checksum i + 1, and the first clip alone starts as a favourite. The strip's
    // recorded folder does not exist in the fixture; just its file name matches the copy in
    // thumbnails_.
    auto clips = std::make_shared<ClipList>();
    for (int i = 0; i < count; ++i) {
      ClipDoubleSpec spec;
      spec.checkSum = i + 1;
      spec.record.title = L"Clip " + std::to_wstring(i + 1);
      spec.record.specialLabel = i == 0 ? kFavoriteBit : 0;
      spec.record.multipleThumbnail = withStrip ? L"/recordings/thumbs/strip.png" : L"";
      spec.record.chapters = static_cast<ULONG>(stills);
      for (int still = 0; still < stills; ++still)
        spec.record.chapterStills.push_back(platform::WideFromPath(StillPath(still)));
      spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
      clips->push_back(MakeClipDouble(spec));
    }
    doc_->clips = clips;
    // Selected indices refer to the old list, so they are dropped before the layout is worked out
    // again. The cache is not cleared here; a test that needs that does it itself.
    doc_->selection.clear();
    view_->UpdateLayout();
  }

  QImage Shot() {
    // Painting also fills the cache, so checks of its contents come after a shot.
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }
  // Gives the cell in viewport coordinates at the current scroll position and width, so it must be
  // asked for again after a resize or scroll.
  QRect Cell(int row, int cell) {
    const ThumbListGeometry geometry = view_->Geometry();
    const QRect inner = view_->ClientInner(row);
    const int cells = geometry.DrawnCells(inner);
    return geometry.Cell(geometry.Grid(inner, cells), cells, cell);
  }
  QColor CellColour(const QImage& shot, int row, int cell) { return shot.pixelColor(Cell(row, cell).center()); }

  TemporaryFolder holidays_;
  TemporaryFolder thumbnails_;
  TemporaryFolder stills_;
  std::shared_ptr<CBrowserSetting> settings_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  // The logs are declared before the recorders that write to them, so they are built first and
  // destroyed last.
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  CClipThumbListView* view_ = nullptr;
};

}  // namespace

TEST_F(ThumbListViewTest, MadeByNameWithItsControlId) {
  EXPECT_EQ(view_->objectName(), "ClipListView");
  EXPECT_EQ(view_->property("controlId").toInt(), 346);
  EXPECT_EQ(view_->GetThumbnailKind(), 1) << "this view's thread makes grid thumbnails";
  EXPECT_EQ(CreateClipView("ClipNoSuchView", &content_, product_.Get(), doc_, settings_, nullptr, log_.Get(),
                           mainFrame_.Handle()),
            nullptr);
}

TEST_F(ThumbListViewTest, GeneratedGridsFillTheCellsFrameByFrame) {
  Clips(2, true);
  ASSERT_EQ(view_->GetTileHeight(), 372);
  QImage shot = Shot();
  // With four cells to a row, these three lie in the first, second and third grid row. Both clips
  // reach into the 480 px high view, so both grids get cached.
  for (int cell : {0, 5, 11}) EXPECT_EQ(CellColour(shot, 0, cell), FrameColour(cell)) << "cell " << cell;
  EXPECT_EQ(view_->Cache().Count(), 2u) << "complete grids are kept";
  SaveScreenshot(*view_);

  Resize(1100);
  shot = Shot();
  ASSERT_NE(view_->Cache().Find(0), nullptr);
  EXPECT_EQ(view_->Cache().Find(0)->width(), 5 * 200) << "the cell count changed, so the old grids went";
  EXPECT_EQ(CellColour(shot, 0, 11), FrameColour(11));
  // Five columns by three rows make fifteen cells, and the last three have no frame.
  for (int cell : {12, 13, 14}) EXPECT_EQ(shot.pixel(Cell(0, cell).center()), kCellGrey) << "cell " << cell;
  SaveScreenshot(*view_);
}

TEST_F(ThumbListViewTest, ChapterStillsThenGeneratedFramesByThumbnailType) {
  settings_->SetClipThumbnailType(2);
  Clips(1, true, 5);
  QImage shot = Shot();
  for (int still = 0; still < 5; ++still) EXPECT_EQ(CellColour(shot, 0, still), StillColour(still));
  // After the five stills the strip starts from its own first frame: cell 5 shows frame 0 and cell
  // 11 shows frame 6.
  for (int cell : {5, 11}) EXPECT_EQ(CellColour(shot, 0, cell), FrameColour(cell - 5)) << "cell " << cell;

  settings_->SetClipThumbnailType(1);
  Clips(1, true, 0);
  // The new clip has the same row and checksum as the one before, so the old grid is dropped to
  // make sure a new one is built. The strip is present, yet type 1 does not fall back to it.
  view_->Cache().Clear();
  shot = Shot();
  EXPECT_EQ(shot.pixel(Cell(0, 3).center()), 0xFF000000u) << "no stills leave the grid black";
  EXPECT_EQ(view_->Cache().Count(), 1u) << "and cached as such";
}

TEST_F(ThumbListViewTest, CacheLimitsAndTheWaitingGrid) {
  settings_->SetMaxClipThumbnailCacheCount(1);
  Clips(1, true);
  QImage shot = Shot();
  EXPECT_EQ(CellColour(shot, 0, 2), FrameColour(2));
  EXPECT_EQ(view_->Cache().Count(), 0u) << "a limit of one keeps nothing";

  settings_->SetMaxClipThumbnailCacheCount(0);
  shot = Shot();
  EXPECT_EQ(CellColour(shot, 0, 2), FrameColour(2)) << "drawn straight into the view";

  // The limit is high here so that an empty cache can be put down to the unfinished grid and not
  // to the limit.
  settings_->SetMaxClipThumbnailCacheCount(10000);
  Clips(1, false);
  shot = Shot();
  EXPECT_EQ(view_->Cache().Count(), 0u) << "a waiting grid is drawn again next time";
  EXPECT_EQ(shot.pixel(Cell(0, 0).topLeft() + QPoint(3, 3)), 0xFF000000u);
  SaveScreenshot(*view_);
}

TEST_F(ThumbListViewTest, PressesSelectRowsAndTheStarTogglesTheFavourite) {
  Clips(9, true);
  doc_->anchorIndex = doc_->focusIndex = 7;
  doc_->selection = {7};
  // Brings row 3 to the top of the view, so that the press lands on a visible cell.
  view_->verticalScrollBar()->setValue(3 * view_->GetTileHeight());
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ShiftModifier, Cell(3, 1).center());
  // A shift press selects from the anchor to the pressed row, here upwards from 7 to 3, and leaves
  // both anchor and focus at 7.
  EXPECT_EQ(doc_->selection, (std::set<INT>{3, 4, 5, 6, 7}));
  EXPECT_EQ(doc_->anchorIndex, 7);
  EXPECT_EQ(doc_->focusIndex, 7);

  QImage shot = Shot();
  // The selection frame lies in the margin, 5 px outside the inner rectangle, and is sampled
  // halfway down its left edge.
  const QRect frame = view_->ClientInner(3).adjusted(-5, -5, 5, 5);
  EXPECT_EQ(shot.pixel(frame.left(), frame.center().y()), kSelectionFrameColour);
  SaveScreenshot(*view_);

  // Back to row 0, whose clip is the favourite. The lit colour has to be read before the click
  // clears the mark.
  view_->verticalScrollBar()->setValue(0);
  const QRect star = view_->GetFavoriteMarkRect(view_->ClientInner(0));
  const QColor lit = Shot().pixelColor(star.center());
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, star.center());
  const auto info = platform::QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[0].Get());
  EXPECT_EQ(info->GetSpecialLabel() & kFavoriteBit, 0u);
  EXPECT_NE(Shot().pixelColor(star.center()), lit);
  // Row 0 is outside the selection, so a click treated as an ordinary row press would show up
  // here.
  EXPECT_EQ(doc_->selection, (std::set<INT>{3, 4, 5, 6, 7})) << "a mark click leaves the selection";
}
