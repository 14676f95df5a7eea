/*
 * Lays the clips out in day bands stacked down one scrolled column and turns points, rectangles
 * and keys into clip indexes. ForTilesBetween converts document positions to client tiles by
 * subtracting the scroll value, and hit testing, band selection and painting share it.
 * UpdateLayout sets the total height and the scroll range from the same geometry, so it has to
 * follow a change of size or groups. paintEvent renews the range of visible clips, which OnGridKey
 * and GetTopClipCheckSum read afterwards.
 */
#include "YolFileBrowser/views/calendar/CClipCalendarDateView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "YolFileBrowser/views/calendar/CalendarDates.h"
#include "common/time/CivilDate.h"

CClipCalendarDateView::CClipCalendarDateView(QWidget* parent) : CClipCalendarView(parent) {}

CalendarDateGeometry CClipCalendarDateView::DateGeometry() {
  CalendarDateGeometry geometry;
  geometry.scaleX = scaleX_;
  geometry.scaleY = scaleY_;
  const SIZE tile = GetTileSize();
  geometry.thumbnail = QSize(tile.cx, tile.cy);
  geometry.clientWidth = viewport()->width();
  // An item of -1 is an empty slot and items past the fourth are ignored: 7, -1, 9, -1 reserves
  // two text lines.
  int lines = 0;
  if (settings_) {
    const std::vector<INT> items = settings_->GetCalendarDateViewDispItems();
    for (size_t i = 0; i < std::min<size_t>(items.size(), 4); ++i)
      if (items[i] != -1) ++lines;
  }
  geometry.textLines = lines;
  return geometry;
}

std::optional<DayGroups> CClipCalendarDateView::Groups() const {
  if (!doc_ || !doc_->dayCounts || !doc_->dayFirstIndexes) return std::nullopt;
  return DayGroups{*doc_->dayFirstIndexes, *doc_->dayCounts};
}

// BandTops yields one more entry than there are groups, so tops[g + 1] is the end of band g, also
// for the last one. Rows above the range are skipped by division: with top 0, bandTop -500, a
// header of 40 and rows of 200, firstRow is 460 / 200 = 2, and with five columns the walk starts
// at position 10.
template <typename Visit>
void CClipCalendarDateView::ForTilesBetween(int top, int bottom, Visit visit) {
  const std::optional<DayGroups> groups = Groups();
  if (!groups) return;
  const CalendarDateGeometry geometry = DateGeometry();
  const std::vector<int> tops = geometry.BandTops(groups->counts);
  const int scroll = verticalScrollBar()->value();
  const int columns = geometry.Columns();
  const int height = std::max(1, geometry.TileHeight());
  for (int g = 0; g < groups->Count(); ++g) {
    const int bandTop = tops[static_cast<size_t>(g)] - scroll;
    if (tops[static_cast<size_t>(g + 1)] - scroll <= top) continue;
    if (bandTop >= bottom) break;
    const int count = groups->counts[static_cast<size_t>(g)];
    const int firstRow = std::max(0, (top - bandTop - geometry.HeaderHeight()) / height);
    for (int position = firstRow * columns; position < count; ++position) {
      const QRect tile = geometry.Tile(bandTop, position);
      if (tile.y() >= bottom) break;
      visit(groups->firsts[static_cast<size_t>(g)] + position, tile);
    }
  }
}

INT CClipCalendarDateView::HitTestClip(QPoint point, BOOL* onThumbnail) {
  if (onThumbnail) *onThumbnail = FALSE;
  const CalendarDateGeometry geometry = DateGeometry();
  INT found = -1;
  ForTilesBetween(0, viewport()->height(), [&](int index, const QRect& tile) {
    // The walk cannot be stopped from the visitor, so the first hit is kept and later tiles are
    // passed over.
    if (found != -1 || !geometry.HitRect(tile).contains(point)) return;
    found = index;
    if (onThumbnail) *onThumbnail = point.y() < tile.y() + geometry.thumbnail.height() ? TRUE : FALSE;
  });
  return found;
}

std::set<INT> CClipCalendarDateView::GetClipsInRect(QRect rect) {
  std::set<INT> found;
  const CalendarDateGeometry geometry = DateGeometry();
  // QRect::bottom() is the last row inside the rectangle while the range excludes its end: top 10
  // and height 20 give bottom 29 and the range [10, 30). The range follows the rectangle, not the
  // viewport, so tiles scrolled out of view count too.
  ForTilesBetween(rect.top(), rect.bottom() + 1, [&](int index, const QRect& tile) {
    if (geometry.HitRect(tile).intersects(rect)) found.insert(index);
  });
  return found;
}

void CClipCalendarDateView::UpdateLayout() {
  const std::optional<DayGroups> groups = Groups();
  const CalendarDateGeometry geometry = DateGeometry();
  totalHeight_ = groups ? geometry.BandTops(groups->counts).back() : 0;
  const int client = viewport()->height();
  // A page is a whole number of tile rows: 700 pixels with rows of 200 give 600, and a line step
  // of 30. A client lower than one row gives 0, which is raised to 1 below.
  const int page = client - client % std::max(1, geometry.TileHeight());
  verticalScrollBar()->setRange(0, std::max(0, totalHeight_ - client));
  verticalScrollBar()->setPageStep(std::max(1, page));
  verticalScrollBar()->setSingleStep(std::max(1, page / 20));
}

LRESULT CClipCalendarDateView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_THUMBNAIL_SIZE_CHANGED) return CClipCalendarView::OnMessage(message, wParam, lParam);
  if (!Groups()) return 1;
  cache_.Clear();
  // Both values are read before UpdateLayout, which overwrites totalHeight_ and can clamp the
  // scroll position. The scaling runs in 64 bits because the product can pass the int range; 1000
  // of 4000 becomes 1500 of 6000.
  const std::int64_t y = verticalScrollBar()->value();
  const std::int64_t before = totalHeight_;
  UpdateLayout();
  // The same share of the list stays above the top edge.
  if (before != 0)
    verticalScrollBar()->setValue(totalHeight_ < viewport()->height() ? 0
                                                                      : static_cast<int>(y * totalHeight_ / before));
  Repaint();
  return 0;
}

bool CClipCalendarDateView::OnGridKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (doc_) OpenClip(doc_->focusIndex);
    return true;
  }
  const std::optional<GridKey> gridKey = GridKeyOf(key);
  if (!gridKey) return false;
  const std::optional<DayGroups> groups = Groups();
  if (!doc_ || doc_->clips->empty() || !groups || groups->Count() == 0) return true;
  const CalendarDateGeometry geometry = DateGeometry();
  const int count = static_cast<int>(doc_->clips->size());
  const int focus = std::clamp(doc_->focusIndex, 0, count - 1);
  const int target = *DateViewKeyTarget(*gridKey, focus, *groups, geometry.Columns(), count);
  SelectForKey(target, modifiers);
  // The visible range is that of the last paint. A target inside it leaves the scroll position
  // alone; with 10 to 24 fully visible, 27 scrolls down and 8 up. When no tile was fully visible,
  // the old focus decides the direction.
  if (firstFullyVisible == -1 || lastFullyVisible == -1 || target < firstFullyVisible || target > lastFullyVisible) {
    const bool down = firstFullyVisible != -1 ? target > firstFullyVisible : target > focus;
    verticalScrollBar()->setValue(DateViewScrollFor(geometry, *groups, target, down, viewport()->height()));
  }
  FocusAfterKey(target);
  return true;
}

int CClipCalendarDateView::GetTopClipCheckSum() const {
  return CheckSumAt(firstPartlyVisible != -1 ? firstPartlyVisible : firstFullyVisible);
}

void CClipCalendarDateView::ShowDate(int checkSum) {
  const int index = IndexOfCheckSum(checkSum);
  const std::optional<DayGroups> groups = Groups();
  if (index == -1 || !groups) return;
  // The scroll bar clamps the value, so a band near the end may stop below the top edge.
  verticalScrollBar()->setValue(DateGeometry().BandTops(groups->counts)[static_cast<size_t>(groups->GroupOf(index))]);
}

void CClipCalendarDateView::paintEvent(QPaintEvent* event) {
  EnsureTextFont();
  if (dateFont_.family().isEmpty()) dateFont_ = ScaledFont(20);
  if (timeFont_.family().isEmpty()) timeFont_ = ScaledFont(12);
  firstFullyVisible = lastFullyVisible = firstPartlyVisible = lastPartlyVisible = -1;
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, Qt::black);
  const std::optional<DayGroups> groups = Groups();
  if (!groups) return;
  const CalendarDateGeometry geometry = DateGeometry();
  const std::vector<int> tops = geometry.BandTops(groups->counts);
  const int scroll = verticalScrollBar()->value();
  for (int g = 0; g < groups->Count(); ++g) {
    const int bandTop = tops[static_cast<size_t>(g)] - scroll;
    if (tops[static_cast<size_t>(g + 1)] - scroll <= 0) continue;
    if (bandTop >= client.height()) break;
    const QRect header = geometry.Header(bandTop);
    if (event->rect().intersects(header)) DrawHeader(painter, header, groups->firsts[static_cast<size_t>(g)]);
  }
  // All tiles in the client are registered, even when only a small part is repainted; otherwise
  // the visible range would shrink to the repainted part.
  ForTilesBetween(0, client.height(), [&](int index, const QRect& tile) {
    RegisterVisibleTile(client, tile, index);
    if (event->rect().intersects(tile)) DrawDateTile(painter, geometry, tile, index);
  });
  DrawSelectionBand(painter);
  if (doc_->clips->empty()) DrawEmptyMessage(painter, client);
}

// The first clip's date stands for the whole band; the dashes remain when it has none.
void CClipCalendarDateView::DrawHeader(QPainter& painter, const QRect& header, int firstIndex) {
  QString text = QStringLiteral("----/--/-- (-)");
  if (const std::optional<SYSTEMTIME> date = DateAt(firstIndex))
    text = QString::asprintf("%04d/%02d/%02d (", date->wYear, date->wMonth, date->wDay) +
           QString::fromWCharArray(WeekdayName(civil::WeekdayOf(date->wYear, date->wMonth, date->wDay))) + ")";
  painter.setFont(dateFont_);
  painter.setPen(Qt::white);
  painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CClipCalendarDateView::DrawDateTile(QPainter& painter, const CalendarDateGeometry& geometry, const QRect& tile,
                                         int index) {
  const QRect picture = geometry.Thumbnail(tile);
  DrawTilePicture(painter, picture, index,
                  std::clamp(settings_ ? settings_->GetThumbnailSizePercentage() : 50, 25, 100));
  const bool selected = doc_->selection.contains(index);
  // A selected clip keeps the selection colour even when it has the focus.
  if (selected || index == doc_->focusIndex) {
    painter.setPen(QPen(QColor::fromRgb(selected ? kSelectionFrameColour : kCaretFrameColour),
                        std::max(1, static_cast<int>(scaleY_))));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(Scaled(picture, 3, 3));
  }
  if (const std::optional<SYSTEMTIME> date = DateAt(index)) {
    // Measuring a fixed sample gives each badge the same size whatever the time.
    const QSize measured = QFontMetrics(timeFont_).size(Qt::TextSingleLine, QStringLiteral("99:99"));
    DrawBoxedText(painter, geometry.TimeBadge(tile, measured),
                  QString::asprintf("%02d:%02d", date->wHour, date->wMinute), timeFont_, Qt::white);
  }
  if (settings_)
    DrawFieldLines(painter, geometry.FieldArea(tile), *(*doc_->clips)[static_cast<size_t>(index)].Get(),
                   settings_->GetCalendarDateViewDispItems());
}
