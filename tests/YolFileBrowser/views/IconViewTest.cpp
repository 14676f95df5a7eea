// The icon view: its geometry as tables, the badge rectangles and rules, the
// mouse rules through QTest, the image cache and the empty-list messages,
// with screenshots of the view.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <set>
#include <vector>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/viewrules/CColumnTable.h"
#include "YolFileBrowser/views/CClipIconView.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"

using platform::ComPtr;

namespace {

// RecalcIcons comes last because it works from the scale and thumbnail set above it; called
// earlier, it would use whatever the fields held before.
IconViewGeometry GeometryAt(float scale, QSize thumbnail, int width, int lines = 2) {
  IconViewGeometry geometry;
  geometry.scaleX = geometry.scaleY = scale;
  geometry.thumbnail = thumbnail;
  geometry.clientWidth = width;
  geometry.textLines = lines;
  geometry.RecalcIcons();
  return geometry;
}

// The rest of the struct stays zero, so two of these times differ by whole days and hours: At(13,
// 11) lies 71 hours after At(10, 12).
SYSTEMTIME At(WORD day, WORD hour) {
  SYSTEMTIME time{};
  time.wYear = 2026;
  time.wMonth = 12;
  time.wDay = day;
  time.wHour = hour;
  return time;
}

}  // namespace

TEST(IconViewGeometry, TilesIconsAndHotSpots) {
  // Four columns share the client width, 1000 / 4 = 250. Tile 5 is then column 1 of row 1, at
  // (250, 230), and the 200-wide picture is centred with (250 - 200) / 2 = 25 on its left.
  const IconViewGeometry normal = GeometryAt(1.0f, {200, 112}, 1000);
  EXPECT_EQ(normal.GetTileMargin(), 20);
  EXPECT_EQ(normal.iconSize, 14);
  EXPECT_EQ(normal.gap, 5);
  EXPECT_EQ(normal.Columns(), 4);
  EXPECT_EQ(normal.TileWidth(), 250);
  EXPECT_EQ(normal.TileHeight(), 230);
  EXPECT_EQ(normal.Tile(5), QRect(250, 230, 250, 230));
  EXPECT_EQ(normal.Thumbnail(normal.Tile(0)), QRect(25, 42, 200, 112));
  EXPECT_EQ(normal.GetTypeIconRect({0, 0}), QRect(15, 12, 14, 14));
  // Six boxes of 14 and five gaps of 5 take 109. With 15 left free at the tile's right edge, the
  // first box starts at 250 - 109 - 15 = 126.
  EXPECT_EQ(normal.GetLabelBoxRect(normal.Tile(0), 0).x(), 250 - (6 * 14 + 5 * 5) - 15);

  const IconViewGeometry small = GeometryAt(1.0f, {100, 56}, 1000);
  EXPECT_EQ(small.iconSize, 10);
  EXPECT_EQ(small.gap, 3);

  const IconViewGeometry high = GeometryAt(1.5f, {300, 168}, 1000);
  EXPECT_EQ(high.GetTileMargin(), 30);
  EXPECT_EQ(high.iconSize, 21);
  EXPECT_EQ(high.Columns(), 2);

  // A client narrower than the picture still gets one column, and the tile takes the client's
  // width rather than the picture's.
  const IconViewGeometry narrow = GeometryAt(1.0f, {200, 112}, 150);
  EXPECT_EQ(narrow.Columns(), 1);
  EXPECT_EQ(narrow.TileWidth(), 150);

  // The tighter side sets the scale and the other is centred. 400 by 300 is bound by height: 400 *
  // 112 / 300 is cut to 149, and (200 - 149) / 2 to 25. 400 by 100 is bound by width: 200 by 50,
  // with (112 - 50) / 2 = 31 above.
  EXPECT_EQ(AspectFit({0, 0, 200, 112}, {400, 300}), QRect(25, 0, 149, 112));
  EXPECT_EQ(AspectFit({0, 0, 200, 112}, {400, 100}), QRect(0, 31, 200, 50));
}

TEST(ClipBadges, SlotsCornersAndTheNewPeriod) {
  // Sizes are scaled first and then cut to whole pixels. Both results fit a badge of 130 by 45:
  // half of 45 is 22.5 and gives 22, one and a half times 45 is 67.5 and gives 67. Slot 1 stays in
  // slot 0's row (267 = 3 * 89), while slot 3 sits 25 pixels higher.
  EXPECT_EQ(BadgeSlotRect(0, {0, 0}, 1.0f, 1.0f, 50), QRect(1, 89, 65, 22));
  EXPECT_EQ(BadgeSlotRect(3, {0, 0}, 1.0f, 1.0f, 50).top(), 64);
  EXPECT_EQ(BadgeSlotRect(1, {0, 0}, 1.5f, 1.5f, 100), QRect(202, 267, 195, 67));
  EXPECT_EQ(CornerBadgeRect({94, 73}, {10, 20}, 1.5f, 1.5f, 50), QRect(10, 20, 70, 54));

  CClipBadgePainter painter(nullptr, 1.0f, 1.0f);
  ClipDoubleSpec spec;
  spec.record.recordDate = At(10, 12);
  spec.record.clipType = kClipTypeAnalysed;
  ComPtr<IYolClipInfo> clip = MakeClipDouble(spec);
  // The clip was recorded on the 10th at 12:00. 71 hours later NEW still shows, at exactly 72
  // hours it is gone, and at the moment of recording it is already there.
  const struct {
    SYSTEMTIME now;
    bool shown;
  } cases[] = {{At(13, 11), true}, {At(13, 12), false}, {At(10, 12), true}};
  for (const auto& c : cases) {
    painter.now = [&] { return c.now; };
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter paint(&image);
    EXPECT_EQ(painter.DrawNewBadge(paint, {0, 0}, *clip.Get(), 100), 0);
    paint.end();
    EXPECT_EQ(image.pixelColor(5, 30) != QColor(Qt::black), c.shown) << c.now.wDay << " " << c.now.wHour;
  }
  // The flag badge is drawn after NEW and lies over it.
  painter.now = [] { return At(10, 13); };
  QImage image(200, 120, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter paint(&image);
  // One hour after the recording NEW is due, so it really lies under the flag; without it the
  // pixel below would say nothing about the drawing order.
  painter.DrawNewBadge(paint, {0, 0}, *clip.Get(), 100);
  EXPECT_EQ(painter.DrawFlagBadge(paint, {0, 0}, *clip.Get(), 100), 0);
  paint.end();
  EXPECT_GT(image.pixelColor(5, 30).green(), 0x80) << "the flag's orange, not NEW's red";
}

TEST(ThumbnailImageCache, CountAndByteLimits) {
  ThumbnailImageCache cache;
  QImage picture(100, 56, QImage::Format_RGB32);
  cache.Add(1, picture, 0);
  EXPECT_EQ(cache.Count(), 0u) << "0 turns the cache off";
  cache.Add(1, picture, 1);
  EXPECT_EQ(cache.Count(), 0u) << "1 keeps nothing either";
  // A limit of n leaves n - 1 pictures: with 4, adding 0 to 4 ends with 2, 3 and 4.
  for (int i = 0; i < 5; ++i) cache.Add(i, picture, 4);
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Find(0), nullptr);
  EXPECT_NE(cache.Find(4), nullptr);
  cache.Clear();
  const QImage big(4096, 4096, QImage::Format_RGB32);  // 64 MiB
  // The count limit is far out of reach, so the bytes decide. The adds share one pixel buffer, as
  // QImage copies do, yet each kept entry is charged its full 64 MiB, which stops the cache at
  // four.
  for (int i = 0; i < 8; ++i) cache.Add(i, big, 10000);
  EXPECT_LE(cache.Bytes(), ThumbnailImageCache::kByteBudget);
  EXPECT_EQ(cache.Count(), 4u);
}

// Which pictures stay after each step: the oldest queued entry leaves first,
// an index added again while kept is queued again and stays until its last
// entry leaves, every entry counts towards the limit, and a removed index
// leaves the queue too.
TEST(ThumbnailImageCache, EvictsTheOldestQueuedEntryFirst) {
  enum class Do { kAdd, kAddBig, kRemove };
  struct Step {
    Do what;
    int index;
    std::set<int> kept;
  };
  // The queue explains the sets. In the third case two entries fit: after 1, 2, 2 the oldest, 1,
  // is dropped and [2, 2] holds a single index. Adding 3 drops one entry of 2 but leaves the
  // other, so 2 is still kept, and adding 4 drops that one as well.
  const struct {
    const char* name;
    int maxCount;
    std::vector<Step> steps;
  } cases[] = {
      {"first in, first out",
       4,
       {{Do::kAdd, 0, {0}},
        {Do::kAdd, 1, {0, 1}},
        {Do::kAdd, 2, {0, 1, 2}},
        {Do::kAdd, 3, {1, 2, 3}},
        {Do::kAdd, 4, {2, 3, 4}}}},
      {"added again, it outlives the ones after its first entry",
       4,
       {{Do::kAdd, 0, {0}},
        {Do::kAdd, 1, {0, 1}},
        {Do::kAdd, 2, {0, 1, 2}},
        {Do::kAdd, 0, {0, 1, 2}},
        {Do::kAdd, 3, {0, 2, 3}},
        {Do::kAdd, 4, {0, 3, 4}},
        {Do::kAdd, 5, {3, 4, 5}}}},
      {"both entries count towards the limit",
       3,
       {{Do::kAdd, 1, {1}}, {Do::kAdd, 2, {1, 2}}, {Do::kAdd, 2, {2}}, {Do::kAdd, 3, {2, 3}}, {Do::kAdd, 4, {3, 4}}}},
      {"a removed index no longer counts",
       3,
       {{Do::kAdd, 1, {1}},
        {Do::kAdd, 2, {1, 2}},
        {Do::kRemove, 2, {1}},
        {Do::kAdd, 3, {1, 3}},
        {Do::kAdd, 4, {3, 4}}}},
      {"over the byte budget, an index added again outlives the next",
       10000,
       {{Do::kAddBig, 0, {0}},
        {Do::kAddBig, 1, {0, 1}},
        {Do::kAddBig, 2, {0, 1, 2}},
        {Do::kAddBig, 3, {0, 1, 2, 3}},
        {Do::kAddBig, 0, {0, 1, 2, 3}},
        {Do::kAddBig, 4, {0, 2, 3, 4}},
        {Do::kAddBig, 5, {0, 3, 4, 5}}}},
  };
  const QImage small(100, 56, QImage::Format_RGB32);
  const QImage big(4096, 4096, QImage::Format_RGB32);  // 64 MiB: four fill the budget
  for (const auto& c : cases) {
    ThumbnailImageCache cache;
    for (std::size_t step = 0; step < c.steps.size(); ++step) {
      const Step& s = c.steps[step];
      if (s.what == Do::kRemove)
        cache.Remove(s.index);
      else
        cache.Add(s.index, s.what == Do::kAddBig ? big : small, c.maxCount);
      // Looking an index up must not move it in the queue. If it did, this ascending probe would
      // put 0 at the front again, and in the second case adding 3 would drop 0 instead of 1.
      std::set<int> kept;
      for (int index = 0; index < 10; ++index)
        if (cache.Find(index)) kept.insert(index);
      EXPECT_EQ(kept, s.kept) << c.name << ", step " << step;
      EXPECT_EQ(cache.Count(), s.kept.size()) << c.name << ", step " << step;
    }
  }
}

namespace {

class IconViewTest : public SettingsFixture {
 protected:
  IconViewTest() {
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    EXPECT_EQ(CreateColumnTable(nullptr, product_.Get(), columns_.ReleaseAndGetAddressOf()), S_OK);
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, columns_.Get(), holidays_.Path());
    view_ = new CClipIconView(&content_);
    view_->Initialize(product_.Get(), doc_, settings_, nullptr, log_.Get(), mainFrame_.Handle());
    // The scroll bar's width and 4 spare pixels are added to 1000, so the room for tiles does not
    // depend on how wide the style makes its scroll bars.
    content_.resize(1000 + view_->verticalScrollBar()->sizeHint().width() + 4, 480);
    view_->setGeometry(content_.rect());
    content_.show();
  }

  void Clips(int count) {
    auto clips = std::make_shared<ClipList>();
    for (int i = 0; i < count; ++i) {
      ClipDoubleSpec spec;
      spec.checkSum = i + 1;
      spec.record.title = L"Clip " + std::to_wstring(i + 1);
      spec.record.channelMovies = i == 0 ? std::vector<LONG>{1, 1, 1} : std::vector<LONG>{1};
      spec.record.clipType = i == 0 ? kClipType3D : 0;
      spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
      clips->push_back(MakeClipDouble(spec));
    }
    // Selection entries are indexes into the clip list, so they lose their meaning when the list
    // is replaced and are cleared with it.
    doc_->clips = clips;
    doc_->selection.clear();
    view_->RecalcColumns();
    view_->UpdateLayout();
  }
  QPoint ImageOf(int index) { return view_->GetThumbnailRect(view_->Geometry().Tile(index)).center(); }
  void Click(int index, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, keys, ImageOf(index));
  }

  TemporaryFolder holidays_;
  std::shared_ptr<CBrowserSetting> settings_;
  ComPtr<IYolColumnTable> columns_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  // The recorders come after the logs they write to and after the document and settings. Members
  // are destroyed in reverse order, so content_, the view's parent, goes while those still exist.
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  CClipIconView* view_ = nullptr;
};

}  // namespace

TEST_F(IconViewTest, ClicksFollowTheSelectionRules) {
  Clips(8);
  ASSERT_EQ(view_->GetColumnCount(), 4);
  doc_->anchorIndex = doc_->focusIndex = 2;
  doc_->selection = {2};
  // The range runs from the anchor, 2, to the clicked clip, and the anchor stays put so that a
  // further Shift-click would start from 2 again.
  Click(5, Qt::ShiftModifier);
  EXPECT_EQ(doc_->selection, (std::set<INT>{2, 3, 4, 5}));
  EXPECT_EQ(doc_->anchorIndex, 2);
  Click(3, Qt::ControlModifier);
  EXPECT_EQ(doc_->selection, (std::set<INT>{2, 4, 5})) << "toggled at button-up";
  Click(4);
  EXPECT_EQ(doc_->selection, (std::set<INT>{4})) << "a selected clip keeps the rest until button-up";
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 470));
  EXPECT_TRUE(doc_->selection.empty()) << "a click on empty space clears";
}

TEST_F(IconViewTest, TheTooltipFollowsTheClipThatANewSortPutsUnderTheCursor) {
  settings_->SetDisplayClipInfoTooltip(1);
  Clips(3);
  // Below the picture, where the tooltip is the clip's and not a mark's.
  const QRect area = view_->Geometry().ClipArea(view_->Geometry().Tile(0));
  const QPoint underPicture(area.center().x(), area.bottom() - 2);
  QTest::mouseMove(view_->viewport(), underPicture);
  ASSERT_NE(doc_->tooltipText.find(L"Clip 1"), std::wstring::npos) << doc_->tooltipText;
  view_->OnMessage(WM_CLIP_SORT_CHANGED, static_cast<WPARAM>(MakeClipSortMode(ClipSortKey::Title, true)), 0);
  // Clip 3 has moved to tile 0, so the index under the cursor is the same as before. A view that
  // compared indexes alone would keep Clip 1's text. The one-pixel step makes this a real move.
  QTest::mouseMove(view_->viewport(), underPicture + QPoint(1, 0));
  EXPECT_NE(doc_->tooltipText.find(L"Clip 3"), std::wstring::npos) << doc_->tooltipText;
}

TEST_F(IconViewTest, EmptyMessagesAndScreenshots) {
  Clips(0);
  doc_->SetMissingFolders({}, 0);
  EXPECT_EQ(view_->EmptyMessage(), L"There are no clips to show");
  doc_->SetMissingFolders({L"//server/share/records", L"/local"}, 2);
  EXPECT_EQ(view_->EmptyMessage(), L"The search folder does not exist.Please check the network connection.");
  doc_->SetMissingFolders({L"/local"}, 2);
  doc_->checkRunning = 1;
  EXPECT_EQ(view_->EmptyMessage(), L"Analyzing the clip");
  // checkRunning is still 1 here, yet the three clips that exist before filtering take precedence:
  // the list is empty because of the filter and not because the analysis is unfinished.
  doc_->unfilteredClipCount = 3;
  EXPECT_EQ(view_->EmptyMessage(), L"There are no clips to show");
  SaveScreenshot(*view_);

  Clips(6);
  doc_->selection = {1, 2};
  doc_->focusIndex = 2;
  view_->viewport()->repaint();
  const QImage shot = view_->viewport()->grab().toImage();
  // Tile 1 is selected, and the selection frame's left edge lies 8 pixels outside its picture.
  const QRect frame = view_->GetThumbnailRect(view_->Geometry().Tile(1)).adjusted(-8, -8, 8, 8);
  EXPECT_EQ(shot.pixel(frame.left(), frame.center().y()), kSelectionFrameColour);
  EXPECT_NE(shot.pixel(ImageOf(1)), 0xFF000000u) << "Waiting... is drawn over black";
  SaveScreenshot(*view_);
}
