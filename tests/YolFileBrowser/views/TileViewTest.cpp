// The tile view base through a test view of 100 x 50 tiles in a fixed
// number of columns, driven with QTest and checked against the document
// and the messages the windows around it receive.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "support/MessageRecorder.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

constexpr int kTileWidth = 100;
constexpr int kTileHeight = 50;

// Supplies the geometry the base view asks its subclasses for. Hit testing, rectangle selection
// and mark clicks all go through Tile(), so they can't disagree about where a clip lies.
class TestTileView final : public CClipThumbIconBaseView {
 public:
  using CClipThumbIconBaseView::CClipThumbIconBaseView;
  // Change it before calling Clips(), whose UpdateLayout() call then lays the grid out with the
  // new count.
  int columns = 4;

  // Gives the tile in viewport coordinates: the row offset less the scroll position. With four
  // columns, unscrolled, index 5 is column 1 of row 1, so its tile starts at (100, 50).
  QRect Tile(int index) {
    return {index % columns * kTileWidth, index / columns * kTileHeight - verticalScrollBar()->value(), kTileWidth,
            kTileHeight};
  }
  BOOL OnButtonClick(QPoint point) override {
    const INT index = HitTestClip(point);
    if (index == -1) return FALSE;
    // The label marks are tried only if the favourite mark did not take the click.
    return ClickFavoriteMark(Tile(index), index, point) || ClickLabelMark(Tile(index), index, point);
  }
  BOOL OnButtonHover(QPoint) override { return FALSE; }
  std::set<INT> GetClipsInRect(QRect rect) override {
    std::set<INT> found;
    for (INT i = 0; i < static_cast<INT>(doc_->clips->size()); ++i)
      if (Tile(i).intersects(rect)) found.insert(i);
    return found;
  }
  INT HitTestClip(QPoint point, BOOL* onButton = nullptr) override {
    if (onButton) *onButton = FALSE;
    for (INT i = 0; i < static_cast<INT>(doc_->clips->size()); ++i)
      if (Tile(i).contains(point)) return i;
    return -1;
  }
  // Left empty so that the column count stays the one a test has set, whatever the width of the
  // view.
  void RecalcColumns() override {}
  int GetColumnCount() override { return columns; }
  int GetTileWidth() override { return kTileWidth; }
  int GetTileHeight() override { return kTileHeight; }
  QRect GetPlayMarkRect(QPoint origin) override { return {origin, QSize(10, 10)}; }
  QRect GetThumbnailRect(QRect tile) override { return tile; }
  // The favourite mark in the top-right corner, the label marks 0 to 5 along the bottom.
  QRect GetFavoriteMarkRect(QRect tile) override { return {tile.right() - 9, tile.top(), 10, 10}; }
  // QRect's right() and bottom() name the last pixel inside, hence the 9 for a mark of 10. In the
  // tile at the origin, mark 5 covers x 50 to 59 and y 40 to 49.
  QRect GetLabelMarkRect(QRect tile, int mark) override { return {tile.left() + mark * 10, tile.bottom() - 9, 10, 10}; }
  INT GetThumbnailKind() override { return 0; }
};

class TileViewTest : public SettingsFixture {
 protected:
  TileViewTest() {
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, nullptr, holidays_.Path());
    store_->clipCache = ComPtr<IYolClipCacheControl>(owner_.Get());
    // The view is a child widget of content_, which deletes it, so the fixture keeps a plain
    // pointer and must not delete it.
    view_ = new TestTileView(&content_);
    view_->Initialize(product_.Get(), doc_, settings_, nullptr, log_.Get(), mainFrame_.Handle());
    // Four columns with 40 pixels to spare and three full rows, so up to 12 clips in four columns
    // fit without scrolling.
    content_.resize(4 * kTileWidth + 40, 3 * kTileHeight);
    view_->setGeometry(content_.rect());
    content_.show();
  }

  // Replaces the clips and clears the selection but leaves focusIndex and anchorIndex alone; a
  // test that depends on those sets them itself. withoutWords makes clip 1 bare and no other.
  void Clips(int count, bool withoutWords = false) {
    auto clips = std::make_shared<ClipList>();
    for (int i = 0; i < count; ++i) {
      ClipDoubleSpec spec;
      spec.checkSum = i + 1;
      spec.record.bare = withoutWords && i == 1;
      spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
      clips->push_back(MakeClipDouble(spec));
    }
    doc_->clips = clips;
    doc_->selection.clear();
    view_->UpdateLayout();
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view_, key, modifiers); }
  // Reads the special label for favorite and the label otherwise, straight from the clip, so a
  // check sees what a click really stored.
  DWORD Word(int index, bool favorite) {
    const auto info = QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[static_cast<size_t>(index)].Get());
    return favorite ? info->GetSpecialLabel() : info->GetLabel();
  }
  int Count(const std::vector<RecordedMessage>& log, UINT message) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& m) { return m.message == message; }));
  }

  TemporaryFolder holidays_;
  std::shared_ptr<CBrowserSetting> settings_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<RecordingClipOwner> owner_ = RecordingClipOwner::Create();
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  // The recorders are declared after their logs and so are destroyed before them. The view goes
  // together with content_, while the document and the settings still exist.
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  TestTileView* view_ = nullptr;
};

}  // namespace

TEST(ClipGrid, LayoutNavigationAndScrolling) {
  // Eight clips in four columns make two rows, 100 high, which fit the page of 150 and keep the
  // full width. Twenty make five rows, 250 high, so the 16 of the scroll bar come off: 440 - 16 =
  // 424.
  const GridLayout fits = LayoutGrid(8, 4, 50, 440, 150, 16);
  EXPECT_EQ(fits.width, 440);
  EXPECT_EQ(fits.height, 100);
  const GridLayout scrolls = LayoutGrid(20, 4, 50, 440, 150, 16);
  EXPECT_EQ(scrolls.width, 424) << "room for the scroll bar";
  EXPECT_EQ(scrolls.pageHeight, 150);
  // No columns must give an empty grid rather than a division by zero.
  EXPECT_EQ(LayoutGrid(20, 0, 50, 440, 150, 16).height, 0);

  // Ten clips in rows 0 to 3, 4 to 7 and 8 to 9, with a page of two rows scrolled to the top. Keys
  // that would leave the list stop at its ends: Up from 1 would be -3 and lands on 0, Down from 9
  // would be 13 and stays on 9.
  const GridState grid{10, 4, 50, 100, 0};
  const struct {
    GridKey key;
    int from, to;
  } cases[] = {{GridKey::Down, 9, 9},     {GridKey::Right, 9, 9},  {GridKey::Up, 1, 0},
               {GridKey::Home, 5, 0},     {GridKey::End, 0, 9},    {GridKey::PageDown, 0, 7},
               {GridKey::PageDown, 7, 9}, {GridKey::PageUp, 5, 0}, {GridKey::Left, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(NavigateGrid(c.key, c.from, grid), c.to) << c.from;
  EXPECT_FALSE(NavigateGrid(GridKey::Down, 0, {0, 4, 50, 100, 0}).has_value());
  // Clip 9 lies in the row from 100 to 150, so a page of 100 has to start at 50. Clip 1 lies above
  // a page that starts at 60, which goes back to 0. Clip 5, from 50 to 100, is already in full
  // view and gives no new position.
  EXPECT_EQ(ScrollToShow(9, grid), 50);
  EXPECT_EQ(ScrollToShow(1, {10, 4, 50, 100, 60}), 0);
  EXPECT_FALSE(ScrollToShow(5, grid).has_value());
}

TEST_F(TileViewTest, KeysMoveFocusSelectionAndAnchor) {
  view_->columns = 3;
  Clips(12);
  doc_->focusIndex = doc_->anchorIndex = 2;
  doc_->selection = {2};
  // With three columns the focus goes from 2 to 5 and then to 8. The anchor stays at 2, so the
  // selection is the whole run from 2 to 8 and not just the clips the focus stopped on.
  Press(Qt::Key_Down, Qt::ShiftModifier);
  Press(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(doc_->selection, (std::set<INT>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(doc_->anchorIndex, 2);
  EXPECT_EQ(doc_->focusIndex, 8);
  Press(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(doc_->focusIndex, 11);
  EXPECT_EQ(doc_->selection.size(), 7u) << "Control moves only the focus";
  Press(Qt::Key_Home);
  EXPECT_EQ(doc_->selection, (std::set<INT>{0}));
  EXPECT_EQ(doc_->anchorIndex, 0);
  // The messages are posted, so the event loop has to run before they can be counted. The four key
  // presses give four in total, although the Control press left the selection as it was.
  QTest::qWait(20);
  EXPECT_EQ(Count(frameLog_, WM_CLIP_SELECTION_CHANGED), 4);

  Clips(0);
  Press(Qt::Key_Down);
  // The 0 was left by the Home key above, as Clips() does not reset the focus.
  EXPECT_EQ(doc_->focusIndex, 0) << "an empty list takes no key";
}

TEST_F(TileViewTest, RightClicksAndDoubleClicks) {
  Clips(6);
  doc_->selection = {0, 1};
  doc_->focusIndex = 0;
  const QPoint clip5 = view_->Tile(5).center();
  // Control alone leaves selection and focus untouched, even over an unselected clip. With Shift
  // added, the clip under the point becomes the sole selection and takes the focus.
  view_->SelectForContextMenu(clip5, Qt::ControlModifier);
  EXPECT_EQ(doc_->selection, (std::set<INT>{0, 1}));
  EXPECT_EQ(doc_->focusIndex, 0);
  view_->SelectForContextMenu(clip5, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(doc_->selection, (std::set<INT>{5}));
  EXPECT_EQ(doc_->focusIndex, 5);
  // The point falls in column 3 of row 2, where clip 11 would be, but six clips end in row 1.
  view_->SelectForContextMenu({390, 140}, Qt::NoModifier);
  EXPECT_TRUE(doc_->selection.empty()) << "no clip under the point";

  const struct {
    INT type;
    UINT message;
  } cases[] = {{0, WM_CLIP_OPEN_PLAYER}, {1, WM_CLIP_COPY}, {2, WM_CLIP_OPEN_FOLDER}, {5, 0}};
  for (const auto& c : cases) {
    settings_->SetDblClickType(c.type);
    contentLog_.clear();
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, view_->Tile(3).center());
    QTest::qWait(20);
    if (c.message)
      EXPECT_EQ(Count(contentLog_, c.message), 1) << c.type;
    else
      EXPECT_TRUE(contentLog_.empty()) << c.type;
  }
}

TEST_F(TileViewTest, MarkClicksChangeTheClickedClipOrTheWholeSelection) {
  Clips(4);
  doc_->selection = {0, 1, 2};
  // Only clip 0 is given the bit here. The state of the clicked clip decides for the whole
  // selection, so clicking its set mark clears all three clips instead of toggling each.
  QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[0].Get())->SetSpecialLabel(kFavoriteBit);
  const QRect tile0 = view_->Tile(0);
  EXPECT_TRUE(view_->ClickFavoriteMark(tile0, 0, view_->GetFavoriteMarkRect(tile0).center()));
  for (int i : {0, 1, 2}) EXPECT_EQ(Word(i, true), 0u) << i << ": cleared with the clicked favourite";

  // Clip 3 is outside the selection and clip 2 inside it, both with the same label, so a click
  // that wrongly spread to the selection would show on clip 2.
  QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[3].Get())->SetLabel(0x30000000);
  QueryAs<IYolClipAdditionalInfo>((*doc_->clips)[2].Get())->SetLabel(0x30000000);
  const QRect tile3 = view_->Tile(3);
  EXPECT_TRUE(view_->ClickLabelMark(tile3, 3, view_->GetLabelMarkRect(tile3, 5).center()));
  EXPECT_EQ(Word(3, false), 0u);
  EXPECT_EQ(Word(2, false), 0x30000000u) << "an unselected clip's no-label mark touches it alone";
  // A click on a mark also moves the focus to its clip.
  EXPECT_EQ(doc_->focusIndex, 3);

  EXPECT_TRUE(view_->ClickLabelMark(tile3, 3, view_->GetLabelMarkRect(tile3, 1).center()));
  EXPECT_EQ(Word(3, false), 0x40000000u);

  // A selected clip without its words stops the click before anything changes.
  Clips(3, true);
  // The bare clip comes second, so a click that wrote to each clip as it went would already have
  // changed clip 0 before failing.
  doc_->selection = {0, 1};
  const QRect first = view_->Tile(0);
  EXPECT_FALSE(view_->ClickFavoriteMark(first, 0, view_->GetFavoriteMarkRect(first).center()));
  EXPECT_EQ(Word(0, true), 0u);
}

TEST_F(TileViewTest, VisibleTilesAreCountedForProgressRepaints) {
  const QRect client(0, 0, 400, 150);
  // Rows at -20, 30, 80 and 130 in a client 150 high: the first and last partly shown.
  for (INT i = 0; i < 16; ++i) {
    // Tiles are registered in index order. Rows 1 and 2 span 30 to 130 and fit whole, which makes
    // 4 and 11 the fully visible ends; row 3 reaches 180 and counts as partly visible.
    const QRect tile(i % 4 * 100, i / 4 * 50 - 20, 100, 50);
    view_->RegisterVisibleTile(client, tile, i);
  }
  EXPECT_EQ(view_->firstPartlyVisible, 0);
  EXPECT_EQ(view_->firstFullyVisible, 4);
  EXPECT_EQ(view_->lastFullyVisible, 11);
  EXPECT_EQ(view_->lastPartlyVisible, 15);
  view_->OnMessage(WM_CLIP_THUMBNAIL_PROGRESS, 5, 42);
  EXPECT_EQ(view_->progressIndex, 5);
  EXPECT_EQ(view_->progressPercent, 42);
  // An update of the clip whose progress is shown ends that progress, and -1 stands for none.
  view_->OnMessage(WM_CLIP_ITEM_UPDATED, 5, 0);
  EXPECT_EQ(view_->progressIndex, -1);
}
