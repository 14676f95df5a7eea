// The calendar day view: its band and tile geometry and its keys as tables,
// the hand-over by check sum, the position kept across a size change, and
// screenshots of day bands with none to four field lines, checked at the
// computed time badge and text lines.

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "ClipDoubles.h"
#include "SettingsFixture.h"
#include "StubCatalogStore.h"
#include "YolFileBrowser/views/calendar/CClipCalendarDateView.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "support/MessageRecorder.h"
#include "support/Screenshot.h"

using platform::ComPtr;

namespace {

// Uses one scale for both axes. The arguments are all the geometry needs, so the tables below run
// without a view or settings.
CalendarDateGeometry GeometryAt(float scale, QSize thumbnail, int width, int lines) {
  CalendarDateGeometry geometry;
  geometry.scaleX = geometry.scaleY = scale;
  geometry.thumbnail = thumbnail;
  geometry.clientWidth = width;
  geometry.textLines = lines;
  return geometry;
}

}  // namespace

// A column needs the thumbnail's width plus a gap, and the columns then share the client width:
// 815 / 204 gives 3 columns of 815 / 3 = 271 pixels. There is at least one column, even when the
// thumbnail is wider than the client area. Each field line adds 20 pixels of height at 96 DPI, so
// two lines make 140 + 40 = 180.
TEST(CalendarDateGeometry, TilesBandsAndBadges) {
  const struct {
    float scale;
    QSize thumbnail;
    int width;
    int lines;
    int columns, tileWidth, tileHeight, header;
  } cases[] = {
      {1.0f, {200, 112}, 1000, 2, 4, 250, 180, 50},  // 50 % at 96 DPI, the default two lines
      {1.0f, {200, 112}, 1000, 0, 4, 250, 140, 50},  // no lines: 24 + 4 + thumbnail
      {1.0f, {200, 112}, 1000, 4, 4, 250, 220, 50}, {1.0f, {200, 112}, 815, 2, 3, 271, 180, 50},  // 204 px per column
      {1.0f, {400, 225}, 300, 1, 1, 300, 273, 50},   // narrower than one tile
      {1.5f, {300, 168}, 1000, 2, 3, 333, 270, 75},  // 144 DPI
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " px, " << c.lines << " lines at " << c.scale);
    const CalendarDateGeometry geometry = GeometryAt(c.scale, c.thumbnail, c.width, c.lines);
    EXPECT_EQ(geometry.Columns(), c.columns);
    EXPECT_EQ(geometry.TileWidth(), c.tileWidth);
    EXPECT_EQ(geometry.TileHeight(), c.tileHeight);
    EXPECT_EQ(geometry.HeaderHeight(), c.header);
  }

  const CalendarDateGeometry geometry = GeometryAt(1.0f, {200, 112}, 1000, 2);
  EXPECT_EQ(geometry.BandHeight(1), 50 + 180);
  EXPECT_EQ(geometry.BandHeight(4), 50 + 180) << "one full row";
  EXPECT_EQ(geometry.BandHeight(5), 50 + 2 * 180);
  // There is one entry more than there are bands, and the last is the total height. With four
  // columns, 3 clips take one row (50 + 180 = 230) and 5 and 8 clips take two (50 + 360 = 410), so
  // the tops run 0, 230, 640, 1050.
  EXPECT_EQ(geometry.BandTops({3, 5, 8}), (std::vector<int>{0, 230, 640, 1050}));
  const QRect tile = geometry.Tile(230, 5);
  // The sixth clip of a band sits in the second row and second column: one tile width across, and
  // one header and one row below the band's top.
  EXPECT_EQ(tile, QRect(250, 230 + 50 + 180, 250, 180));
  EXPECT_EQ(geometry.Thumbnail(tile), QRect(275, 464, 200, 112));
  // The hit area is as wide as the thumbnail but as high as the tile, so the side margins do not
  // count while the field lines do.
  EXPECT_EQ(geometry.HitRect(tile), QRect(275, 460, 200, 180));
  // The badge adds 18 pixels to the text's width and 10 to its height, is centred in the tile and
  // ends on the picture's bottom edge.
  EXPECT_EQ(geometry.TimeBadge(tile, {40, 16}), QRect(250 + (250 - 58) / 2, 464 + 112 - 26, 58, 26));
  EXPECT_EQ(geometry.FieldArea(tile), QRect(265, 460 + 4 + 112 + 12, 220, 180 - 128));
  EXPECT_EQ(geometry.Header(230), QRect(15, 230, 970, 50));
}

TEST(CalendarDateKeys, GroupAwareTargets) {
  // Three days of 7, 3 and 2 clips in five columns.
  const DayGroups groups{{0, 7, 10, 12}, {7, 3, 2}};
  const struct {
    GridKey key;
    int from, to;
    const char* why;
  } cases[] = {
      {GridKey::Up, 7, 5, "first column of the next day: the 6th clip of the day above"},
      {GridKey::Up, 8, 6, "second column: the 7th"},
      {GridKey::Up, 9, 6, "third column lies past the last clip: the 7th"},
      {GridKey::Up, 5, 0, "within the day"},
      {GridKey::Up, 2, 0, "the first day has nothing above"},
      {GridKey::Down, 3, 9, "a shorter next day stops on its last clip"},
      {GridKey::Down, 1, 6, "within the day when the row below has the column"},
      {GridKey::Down, 5, 7, "from the last row to the next day's first row"},
      {GridKey::Down, 10, 11, "the last day clamps to the last clip"},
      {GridKey::PageUp, 3, 0, "from the first day as Home"},
      {GridKey::PageUp, 11, 7, "the day before"},
      {GridKey::PageDown, 3, 7, "the day after"},
      {GridKey::PageDown, 10, 11, "from the last day as End"},
      {GridKey::Home, 9, 0, ""},
      {GridKey::End, 0, 11, ""},
      {GridKey::Left, 0, 0, "clamped"},
      {GridKey::Right, 6, 7, "across the day's end"},
      {GridKey::Right, 11, 11, "clamped"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateViewKeyTarget(c.key, c.from, groups, 5, 12), c.to) << c.from << ": " << c.why;
  // An empty list has no target at all, which differs from a key that stays on its own clip.
  EXPECT_FALSE(DateViewKeyTarget(GridKey::Down, 0, groups, 5, 0).has_value());
  // Indexes 7 to 9 form the second day, so 9 and 10 lie on either side of a day's edge.
  EXPECT_EQ(groups.GroupOf(9), 1);
  EXPECT_EQ(groups.GroupOf(10), 2);

  // Rows of 180 under 50-pixel headers: band tops 0, 410 and 640.
  const CalendarDateGeometry geometry = GeometryAt(1.0f, {200, 112}, 1000, 2);
  const DayGroups wide{{0, 7, 10, 12}, {7, 3, 2}};
  // The flag chooses the edge to line up. When true, the row's bottom plus 8 pixels meets the
  // bottom of a 300-pixel client area; when false, the row's top less 8 pixels meets its top. Clip
  // 9 is in the second band, whose only row ends at 410 + 50 + 180 = 640.
  EXPECT_EQ(DateViewScrollFor(geometry, wide, 9, true, 300), 640 + 8 - 300) << "row bottom 640 plus the margin";
  EXPECT_EQ(DateViewScrollFor(geometry, wide, 5, false, 300), 50 + 180 - 8) << "row top less the margin";
  // Index 12 is one past the last clip. The answer is then the end of the last band, 640 + 230 =
  // 870, without the client height taken off.
  EXPECT_EQ(DateViewScrollFor(geometry, wide, 12, true, 300), 640 + 230) << "no row: the total height";
}

namespace {

// Each channel is exactly 200, and HasWhite wants more than 200, so a plain picture never counts
// as white text.
constexpr QRgb kPictureGrey = 0xFFC8C8C8;

// Builds a real view on temporary folders and recorded windows. Tests fill it through Clips or
// DaysOf, usually call Shot so that it has painted, and then compare pixels or state with
// positions worked out from the view's own geometry.
class CalendarDateViewTest : public SettingsFixture {
 protected:
  CalendarDateViewTest() {
    product_->browserThumbnailFolder = platform::Utf8ToWide(thumbnails_.Path().string());
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    // With both icon badges switched off, the pixels sampled on a picture show only the picture
    // and the time badge.
    settings_->SetDisplayClipIconBadge(0);
    settings_->SetDisplayNewIconBadge(0);
    doc_ = std::make_shared<CClipDoc>(log_.Get(), product_.Get(), settings_, nullptr, holidays_.Path());
    view_ = static_cast<CClipCalendarDateView*>(CreateClipView("ClipCalendarDateView", &content_, product_.Get(), doc_,
                                                               settings_, nullptr, log_.Get(), mainFrame_.Handle()));
    // The extra width leaves room for the vertical scroll bar beside a client area of about 1000
    // pixels, the width used in the geometry tables.
    content_.resize(1000 + view_->verticalScrollBar()->sizeHint().width() + 4, 480);
    view_->setGeometry(content_.rect());
    content_.show();
    view_->show();
    // The strip is one flat colour, so a picture pixel has the same value whichever part of the
    // strip is drawn.
    QImage strip(12 * 400, 225, QImage::Format_RGB32);
    strip.fill(kPictureGrey);
    // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(strip.save(QString::fromStdString((thumbnails_.Path() / "strip.png").string())));
  }

  // A clip per date, check sums 1, 2, ... in the order given; nullopt is undated.
  void Clips(const std::vector<std::optional<SYSTEMTIME>>& dates) {
    auto clips = std::make_shared<ClipList>();
    LONG checkSum = 0;
    for (const auto& date : dates) {
      ClipDoubleSpec spec;
      // Counting starts at 1, so for clips given in date order the check sum is the index plus
      // one. Undated clips move to the front and break that relation.
      spec.checkSum = ++checkSum;
      spec.record.title = L"Clip " + std::to_wstring(checkSum);
      spec.record.recordDate = date;
      // Only the file name matches the strip saved by the constructor; the folder that really
      // holds it is the one set in product_.
      spec.record.multipleThumbnail = L"/recordings/thumbs/strip.png";
      spec.owner = static_cast<IYolCatalogInfoManager*>(store_.Get());
      clips->push_back(MakeClipDouble(spec));
    }
    doc_->sortMode = 0;
    view_->SetClipDoc(clips, TRUE);
    view_->RefreshClips();
    // The scroll bar comes or goes: the client width settles before anything is measured.
    QCoreApplication::processEvents();
  }
  // count clips on each of days days from 1 March 2024, one hour apart.
  void DaysOf(int days, int count) {
    // Clip i of day d gets index d * count + i. The clip number is used as the hour and the day as
    // a day of March, so count may be at most 24 and days at most 31.
    std::vector<std::optional<SYSTEMTIME>> dates;
    for (int day = 0; day < days; ++day)
      for (int i = 0; i < count; ++i) dates.push_back(Date(2024, 3, static_cast<WORD>(day + 1), static_cast<WORD>(i)));
    Clips(dates);
  }

  // Some tests throw the image away and call this only so that the view has painted before they
  // read its top or fully visible clips.
  QImage Shot() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage();
  }
  // The tile of the index in client coordinates.
  QRect ClientTile(int index) {
    // Needs day groups to be present. Band tops are measured from the start of the content, so the
    // scroll position is taken off, and the tile is looked up by the clip's place within its day
    // rather than by its index in the list.
    const CalendarDateGeometry geometry = view_->DateGeometry();
    const DayGroups groups = *view_->Groups();
    const int group = groups.GroupOf(index);
    const int top = geometry.BandTops(groups.counts)[static_cast<size_t>(group)] - view_->verticalScrollBar()->value();
    return geometry.Tile(top, index - groups.firsts[static_cast<size_t>(group)]);
  }
  static bool HasWhite(const QImage& shot, const QRect& area) {
    // QRect's bottom and right are the last pixels inside the rectangle, so both loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) > 200 && qBlue(shot.pixel(x, y)) > 200)
          return true;
    return false;
  }

  TemporaryFolder holidays_;
  TemporaryFolder thumbnails_;
  std::shared_ptr<CBrowserSetting> settings_;
  std::shared_ptr<CClipDoc> doc_;
  ComPtr<StubCatalogStore> store_ = StubCatalogStore::Create();
  // The logs are declared before the recorders that are built on them, so they exist first and are
  // destroyed last. Keep this order.
  std::vector<RecordedMessage> contentLog_;
  std::vector<RecordedMessage> frameLog_;
  MessageRecorder content_{contentLog_};
  MessageRecorder mainFrame_{frameLog_};
  CClipCalendarDateView* view_ = nullptr;
};

}  // namespace

// The name given to the factory, the table's order and the lookup by view type 5 have to agree on
// the same view.
TEST_F(CalendarDateViewTest, MadeByNameAfterTheIconView) {
  EXPECT_EQ(view_->objectName(), "ClipCalendarDateView");
  EXPECT_EQ(view_->property("controlId").toInt(), 353);
  std::vector<std::string_view> names;
  for (const ClipViewKind& kind : ClipViewKinds()) names.push_back(kind.windowName);
  const auto icon = std::find(names.begin(), names.end(), "ClipIconView");
  const auto day = std::find(names.begin(), names.end(), "ClipCalendarDateView");
  EXPECT_LT(icon, day) << "the content window makes them in this order";
  EXPECT_EQ(std::find_if(ClipViewKinds().begin(), ClipViewKinds().end(),
                         [](const ClipViewKind& kind) { return kind.viewType == 5; })
                ->windowName,
            "ClipCalendarDateView");
}

TEST_F(CalendarDateViewTest, UndatedClipsShareTheFirstBandAndGetNoTimeBadge) {
  SYSTEMTIME thirteenth = Date(2024, 13, 1);
  // The two clips without a usable date were given second and third but take indexes 0 and 1.
  // Index 2 is therefore the first clip of 2 March, the one expected to carry a badge.
  Clips({Date(2024, 3, 2, 9, 30), std::nullopt, thirteenth, Date(2024, 3, 2, 8), Date(2024, 3, 5)});
  ASSERT_TRUE(view_->Groups());
  EXPECT_EQ(view_->Groups()->counts, (std::vector<int>{2, 2, 1})) << "month 13 is no date";
  const QImage shot = Shot();
  SaveScreenshot(*view_);
  const CalendarDateGeometry geometry = view_->DateGeometry();
  for (int index : {0, 1}) {
    const QRect picture = geometry.Thumbnail(ClientTile(index));
    EXPECT_EQ(shot.pixel(picture.center().x(), picture.bottom() - 1), kPictureGrey) << "no badge on clip " << index;
  }
  const QRect dated = geometry.Thumbnail(ClientTile(2));
  EXPECT_NE(shot.pixel(dated.center().x(), dated.bottom() - 1), kPictureGrey);
  // The header is 970 pixels wide at this size, so taking 800 off its right side leaves only the
  // part where the date text starts.
  EXPECT_TRUE(HasWhite(shot, geometry.Header(0).adjusted(0, 0, -800, 0))) << "----/--/-- (-) is drawn";
}

class CalendarDateViewLines : public CalendarDateViewTest, public testing::WithParamInterface<int> {};

TEST_P(CalendarDateViewLines, FieldLinesTimeBadgeAndFrames) {
  const int lines = GetParam();
  // The chosen items fill the slots from the front and -1 leaves a slot empty: two lines give 0,
  // 2, -1, -1.
  std::vector<INT> items = {0, 2, 0, 2};
  for (int i = lines; i < 4; ++i) items[static_cast<size_t>(i)] = -1;
  settings_->SetCalendarDateViewDispItems(items);
  Clips({Date(2024, 3, 1, 9, 5), Date(2024, 3, 1, 10), Date(2024, 3, 4, 23, 59)});
  // Selection and focus are put on different clips, so each frame colour can be checked without
  // the other covering it.
  doc_->selection = {1};
  doc_->focusIndex = 2;
  const CalendarDateGeometry geometry = view_->DateGeometry();
  ASSERT_EQ(geometry.textLines, lines);
  const QImage shot = Shot();
  SaveScreenshot(*view_);

  const QRect tile = ClientTile(0);
  const QRect picture = geometry.Thumbnail(tile);
  EXPECT_EQ(shot.pixel(picture.center().x(), picture.top() + 4), kPictureGrey);
  // The badge: the picture's grey at half brightness over the bottom centre.
  const QRgb underBadge = shot.pixel(picture.center().x(), picture.bottom() - 1);
  EXPECT_NEAR(qRed(underBadge), 0xC8 / 2, 2) << "the time badge darkens the picture's bottom";
  EXPECT_EQ(shot.pixel(picture.left() + 1, picture.bottom() - 1), kPictureGrey) << "the badge is centred, not wide";

  const QRect area = geometry.FieldArea(tile);
  for (int line = 0; line < 4; ++line) {
    const QRect row(area.left(), area.top() + line * 20, area.width(), 16);
    // Stops at a row that would run past the tile. With two lines the third row would reach 4
    // pixels below the tile's last pixel, so the loop ends there.
    if (row.bottom() >= tile.bottom()) break;
    EXPECT_EQ(HasWhite(shot, row), line < lines) << "line " << line;
  }

  // The frame lies outside the picture, so the sample is taken 3 pixels to the left of it at half
  // height.
  const QRect selected = geometry.Thumbnail(ClientTile(1)).adjusted(-3, -3, 3, 3);
  EXPECT_EQ(shot.pixel(selected.left(), selected.center().y()), kSelectionFrameColour);
  const QRect focused = geometry.Thumbnail(ClientTile(2)).adjusted(-3, -3, 3, 3);
  EXPECT_EQ(shot.pixel(focused.left(), focused.center().y()), kCaretFrameColour);
}

// Range leaves out its end, so the suite runs with 0, 1, 2, 3 and 4 lines.
INSTANTIATE_TEST_SUITE_P(NoneToFour, CalendarDateViewLines, testing::Range(0, 5));

TEST_F(CalendarDateViewTest, HandOverByCheckSum) {
  DaysOf(10, 6);
  view_->verticalScrollBar()->setValue(0);
  Shot();
  EXPECT_EQ(view_->GetTopClipCheckSum(), 1);

  const CalendarDateGeometry geometry = view_->DateGeometry();
  const std::vector<int> tops = geometry.BandTops(view_->Groups()->counts);
  // With six clips a day, the eighth day holds check sums 43 to 48. Asking for 45 scrolls to the
  // top of that day's band, not to the clip's own row, so the clip handed back afterwards is 43.
  view_->ShowDate(6 * 7 + 3);  // a clip of the eighth day
  EXPECT_EQ(view_->verticalScrollBar()->value(), tops[7]);
  Shot();
  EXPECT_EQ(view_->GetTopClipCheckSum(), 6 * 7 + 1) << "the first clip of that day's band";

  view_->ShowDate(9999);
  EXPECT_EQ(view_->verticalScrollBar()->value(), tops[7]) << "an unknown check sum leaves the position";
}

TEST_F(CalendarDateViewTest, TheFocusedClipElseTheOneUnderTheCursorIsHandedOver) {
  // The clip under the cursor counts without its tooltip.
  settings_->SetDisplayClipInfoTooltip(0);
  DaysOf(3, 2);
  // Scrolled to the end, the view still reports check sum 1 as its top clip, a value no case
  // expects, so an answer taken from the top tile would show up.
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
  Shot();
  ASSERT_EQ(view_->GetTopClipCheckSum(), 1) << "the top tile is none of the answers below";
  // The second day's band is in view; its third column is empty.
  const QRect emptyColumn = ClientTile(2).translated(2 * ClientTile(2).width(), 0);
  const struct {
    std::set<INT> selection;
    INT anchor;
    QRect hover;
    int expected;
    const char* why;
  } cases[] = {
      {{}, 0, emptyColumn, -1, "neither"},
      {{4}, 4, ClientTile(2), 5, "the focused clip before the one under the cursor"},
      {{4, 5}, 1, emptyColumn, 5, "the first selected clip when the anchor is not selected"},
      {{}, 0, ClientTile(3), 4, "the clip under the cursor"},
  };
  for (const auto& c : cases) {
    doc_->selection = c.selection;
    doc_->anchorIndex = c.anchor;
    // Moving to the empty column first clears the clip hovered in the previous case. The 4-pixel
    // offset keeps the second move a real one even when the case hovers over that same column.
    QTest::mouseMove(view_->viewport(), emptyColumn.center() + QPoint(0, 4));
    QTest::mouseMove(view_->viewport(), c.hover.center());
    EXPECT_EQ(view_->GetFocusedClipDate(), c.expected) << c.why;
  }
}

TEST_F(CalendarDateViewTest, AfterASearchTheClipItLeftUnderTheCursorIsHandedOver) {
  settings_->SetDisplayClipInfoTooltip(0);
  DaysOf(3, 2);
  view_->verticalScrollBar()->setValue(0);
  Shot();
  // On the first tile's picture: the whole tile counts as under the cursor.
  QTest::mouseMove(view_->viewport(), ClientTile(0).topLeft() + QPoint(ClientTile(0).width() / 2, 4));
  ASSERT_EQ(view_->GetFocusedClipDate(), 1);
  // The list loses its first clip while the mouse stays still, so the answer has to come from what
  // now lies under the cursor, not from the clip remembered from the last move.
  auto narrowed = std::make_shared<ClipList>(doc_->clips->begin() + 1, doc_->clips->end());
  view_->SetClipDoc(narrowed, FALSE);
  EXPECT_EQ(view_->GetFocusedClipDate(), 2) << "the first day's other clip took the first tile";
}

TEST_F(CalendarDateViewTest, KeysScrollTheTargetRowIntoView) {
  DaysOf(10, 6);
  doc_->focusIndex = doc_->anchorIndex = 0;
  Shot();
  QTest::keyClick(view_, Qt::Key_PageDown);
  QTest::keyClick(view_, Qt::Key_PageDown);
  // Each Page Down goes to the first clip of the next day: 0, 6, 12.
  EXPECT_EQ(doc_->focusIndex, 12);
  EXPECT_EQ(doc_->selection, (std::set<INT>{12}));
  Shot();
  EXPECT_GE(view_->firstFullyVisible, 0);
  EXPECT_LE(view_->firstFullyVisible, 12);
  EXPECT_GE(view_->lastFullyVisible, 12);
  QTest::keyClick(view_, Qt::Key_Down, Qt::ShiftModifier);
  // The view shows four columns, so one row down from 12 is 16, still within the third day (12 to
  // 17). Shift selects everything from the anchor to the new focus.
  EXPECT_EQ(doc_->focusIndex, 16);
  EXPECT_EQ(doc_->selection, (std::set<INT>{12, 13, 14, 15, 16})) << "the anchor stayed on 12";
  QTest::keyClick(view_, Qt::Key_End);
  Shot();
  EXPECT_EQ(view_->lastFullyVisible, 59);
  EXPECT_EQ(view_->verticalScrollBar()->value(), view_->verticalScrollBar()->maximum());
}

TEST_F(CalendarDateViewTest, ASizeChangeKeepsTheRelativePosition) {
  DaysOf(30, 5);
  // The scroll range plus one client height is the height of the whole content.
  const int before = view_->verticalScrollBar()->maximum() + view_->viewport()->height();
  view_->verticalScrollBar()->setValue(before / 2);
  settings_->SetThumbnailSizePercentage(25);
  view_->OnMessage(WM_THUMBNAIL_SIZE_CHANGED, 0, 0);
  const int after = view_->verticalScrollBar()->maximum() + view_->viewport()->height();
  ASSERT_LT(after, before);
  // The old position is scaled by the ratio of the content heights. Multiplying first, in 64 bits,
  // keeps the precision that dividing first would lose and avoids overflow.
  EXPECT_EQ(view_->verticalScrollBar()->value(),
            static_cast<int>(static_cast<std::int64_t>(before / 2) * after / before));

  // Without day counts there are no bands to measure, yet the message must still be answered with
  // 1.
  doc_->dayCounts = nullptr;
  EXPECT_EQ(view_->OnMessage(WM_THUMBNAIL_SIZE_CHANGED, 0, 0), 1) << "no day groups";
}
