/*
 * Draws the clips as a scrolled grid and turns viewport points and rectangles back into clip
 * indices. Painting, hit testing and mark clicks take their measures from Geometry(), which in
 * turn relies on the iconSize_ and gap_ that RecalcColumns() stored last. Tiles are laid out in
 * document coordinates and shifted by the scroll bar value for the viewport. A tile's picture
 * comes from the image cache, keyed by clip index, or is loaded from disk during the paint and
 * then cached.
 */
#include "YolFileBrowser/views/CClipIconView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "YolClipAdditionalInfo.h"

CClipIconView::CClipIconView(QWidget* parent) : CClipThumbIconBaseView(parent) {}

// Built anew on each call, so a changed setting, scale or width takes effect at once. Text lines
// are the set entries among the first four display items: {3, -1, 5, 8, 9} gives 3. DrawFieldLines
// has the same limit of four; change both together, or the lines drawn no longer match the count
// given here.
IconViewGeometry CClipIconView::Geometry() {
  IconViewGeometry geometry;
  geometry.scaleX = scaleX_;
  geometry.scaleY = scaleY_;
  const SIZE tile = GetTileSize();
  geometry.thumbnail = QSize(tile.cx, tile.cy);
  geometry.iconSize = iconSize_;
  geometry.gap = gap_;
  int lines = 0;
  if (settings_) {
    const std::vector<INT> items = settings_->GetIconViewDispItems();
    for (size_t i = 0; i < std::min<size_t>(items.size(), 4); ++i)
      if (items[i] != -1) ++lines;
  }
  geometry.textLines = lines;
  geometry.clientWidth = viewport()->width();
  return geometry;
}

// RecalcIcons changes a local copy, so its icon size and gap are stored back here; otherwise the
// next Geometry() would start from the old ones.
void CClipIconView::RecalcColumns() {
  IconViewGeometry geometry = Geometry();
  geometry.RecalcIcons();
  iconSize_ = geometry.iconSize;
  gap_ = geometry.gap;
}

// Document to viewport coordinates: a tile at y 600 with the scroll bar at 450 lies at y 150.
QRect CClipIconView::ClientTile(int index) {
  return Geometry().Tile(index).translated(0, -verticalScrollBar()->value());
}

INT CClipIconView::HitTestClip(QPoint point, BOOL* onImage) {
  if (onImage) *onImage = FALSE;
  if (!doc_) return -1;
  const IconViewGeometry geometry = Geometry();
  const int count = static_cast<int>(doc_->clips->size());
  // Starts at the first row still in view instead of at clip 0. With 5 columns, tile height 200
  // and scroll 450 the row is 450 / 200 = 2, so the search begins at index 10.
  const int first = geometry.Columns() * (verticalScrollBar()->value() / std::max(1, geometry.TileHeight()));
  for (int index = std::max(0, first); index < count; ++index) {
    const QRect tile = geometry.Tile(index).translated(0, -verticalScrollBar()->value());
    if (tile.top() > viewport()->height()) break;
    // The clip area, not the whole tile, counts as a hit; a point beside it matches no clip and
    // the result is -1.
    const QRect area = geometry.ClipArea(tile);
    if (!area.contains(point)) continue;
    // The image part reaches from the top of the clip area down by the thumbnail height; below
    // that the point is on the clip but not on its image.
    if (onImage) *onImage = point.y() < area.top() + geometry.thumbnail.height() ? TRUE : FALSE;
    return index;
  }
  return -1;
}

// Takes a viewport rectangle, as the selection band supplies it, and compares in document
// coordinates, so clips scrolled out of view are found as well.
std::set<INT> CClipIconView::GetClipsInRect(QRect rect) {
  std::set<INT> found;
  if (!doc_) return found;
  const IconViewGeometry geometry = Geometry();
  const QRect document = rect.translated(0, verticalScrollBar()->value());
  const int height = std::max(1, geometry.TileHeight());
  const int count = static_cast<int>(doc_->clips->size());
  // Rounded up so that a partly filled last row counts: 11 clips in 4 columns give (11 + 3) / 4 =
  // 3 rows.
  const int rows = (count + geometry.Columns() - 1) / geometry.Columns();
  // Visits just the rows the rectangle touches. From y 250 to 450 with height 200 the rows run
  // from 250 / 200 = 1 up to, but not including, (450 + 200) / 200 = 3.
  for (int row = std::max(0, document.top() / height); row < std::min((document.bottom() + height) / height, rows);
       ++row)
    for (int column = 0; column < geometry.Columns(); ++column) {
      const int index = row * geometry.Columns() + column;
      // The last row may have fewer clips than columns, hence the check against count.
      if (index < count && geometry.ClipArea(geometry.Tile(index)).intersects(document)) found.insert(index);
    }
  return found;
}

// TRUE means a mark took the click and StartLeftPress begins no selection or drag. Tiles above the
// viewport are skipped, and the first one below it ends the search.
BOOL CClipIconView::OnButtonClick(QPoint point) {
  if (!doc_) return FALSE;
  const int count = static_cast<int>(doc_->clips->size());
  for (int index = 0; index < count; ++index) {
    const QRect tile = ClientTile(index);
    if (tile.top() > viewport()->height()) break;
    if (tile.bottom() < 0) continue;
    if (ClickMarks(tile, index, point)) return TRUE;
  }
  return FALSE;
}

BOOL CClipIconView::OnButtonHover(QPoint point) {
  if (!doc_) return FALSE;
  const IconViewGeometry geometry = Geometry();
  const int count = static_cast<int>(doc_->clips->size());
  for (int index = 0; index < count; ++index) {
    const QRect tile = ClientTile(index);
    if (tile.top() > viewport()->height()) break;
    if (tile.bottom() < 0) continue;
    // The mark rectangle is in viewport coordinates, which is what MoveHighlightRect expects.
    if (const auto mark = geometry.Marks(tile).At(point)) {
      MoveHighlightRect(*mark);
      return TRUE;
    }
  }
  ClearHighlight();
  return FALSE;
}

void CClipIconView::paintEvent(QPaintEvent*) {
  EnsureTextFont();
  // The visible range is rebuilt by RegisterVisibleTile during this paint, so it has to start at
  // -1. It is reset before the document check, so that without a document RepaintIfVisible finds
  // nothing in view.
  firstFullyVisible = lastFullyVisible = firstPartlyVisible = lastPartlyVisible = -1;
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, Qt::black);
  if (!doc_) return;
  const IconViewGeometry geometry = Geometry();
  const int height = std::max(1, geometry.TileHeight());
  const int scroll = verticalScrollBar()->value();
  const int count = static_cast<int>(doc_->clips->size());
  int index = geometry.Columns() * (scroll / height);
  // The first row may begin above the viewport: scroll 450 and height 200 give y = -50 and start
  // at row 2. The index runs on across columns and rows in ascending order, which
  // RegisterVisibleTile depends on.
  for (int y = -(scroll % height); y < client.bottom() && index < count; y += height)
    for (int column = 0; column < geometry.Columns() && index < count; ++column, ++index) {
      const QRect tile(column * geometry.TileWidth(), y, geometry.TileWidth(), height);
      RegisterVisibleTile(client, tile, index);
      DrawTile(painter, tile, index);
    }
  // Drawn after the tiles so that they do not cover it.
  DrawSelectionBand(painter);
  if (count == 0) DrawEmptyMessage(painter, client);
}

void CClipIconView::DrawTile(QPainter& painter, const QRect& tile, int index) {
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  DrawClipMarks(painter, clip, Geometry().Marks(tile), false);
  DrawTileImage(painter, tile, index);
  DrawTileFrame(painter, tile, index);
  DrawTileTexts(painter, tile, clip);
}

void CClipIconView::DrawTileFrame(QPainter& painter, const QRect& tile, int index) {
  const bool selected = doc_->selection.contains(index);
  // A clip that is both selected and the caret gets the selection colour.
  if (!selected && index != doc_->focusIndex) return;
  painter.setPen(QPen(QColor::fromRgb(selected ? kSelectionFrameColour : kCaretFrameColour),
                      std::max(1, static_cast<int>(scaleY_))));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(Scaled(GetThumbnailRect(tile), 8, 8));
}

void CClipIconView::DrawTileImage(QPainter& painter, const QRect& tile, int index) {
  const QRect target = GetThumbnailRect(tile);
  if (settings_ && settings_->GetClipThumbnailType() != 0)
    DrawTileStillImage(painter, target, index);
  else
    DrawTileThumbnail(painter, target, index);
  // Comes last, since either picture would paint over the badges.
  DrawBadges(painter, target.topLeft(), *(*doc_->clips)[static_cast<size_t>(index)].Get());
}

bool CClipIconView::DrawCachedThumbnail(QPainter& painter, const QRect& target, int index) {
  // The key is the index, not the clip, so the cache must be cleared whenever the list is replaced
  // or sorted. It does not tell stills from thumbnails either.
  const QImage* cached = cache_.Find(index);
  if (!cached) return false;
  painter.drawImage(AspectFit(target, cached->size()), *cached);
  return true;
}

void CClipIconView::DrawImageCached(QPainter& painter, const QImage& image, const QRect& source, const QRect& target,
                                    int index) {
  // Kept at the size drawn: a long list would otherwise hold every source picture.
  // The whole picture is scaled as it is; only a part of a strip needs copying out first.
  const QImage whole = source == image.rect() ? image : image.copy(source);
  // Fills the target exactly; a caller that wants the proportions kept passes a target already
  // fitted with AspectFit, as DrawTileThumbnail does.
  const QImage drawn = whole.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  painter.drawImage(target, drawn);
  cache_.Add(index, drawn, settings_ ? settings_->GetMaxClipThumbnailCacheCount() : 0);
}

void CClipIconView::DrawTileThumbnail(QPainter& painter, const QRect& target, int index) {
  if (DrawCachedThumbnail(painter, target, index)) return;
  IYolClipInfo* clip = (*doc_->clips)[static_cast<size_t>(index)].Get();
  QImage image;
  QRect source;
  std::wstring path;
  // The single picture is preferred. The strip is tried when there is no path for the single one
  // or its file does not load; if both fail, source stays empty and the waiting state is drawn.
  if (creator_ && SUCCEEDED(creator_->GetSingleThumbnailCopyPath(clip, path)) &&
      image.load(QString::fromStdWString(path))) {
    source = image.rect();
  } else if (creator_ && SUCCEEDED(creator_->GetMultipleThumbnailCopyPath(clip, path)) &&
             image.load(QString::fromStdWString(path))) {
    // One twelfth of the strip's width, its first frame: a strip 1920 pixels wide gives a source
    // 160 wide.
    source = QRect(0, 0, image.width() / 12, image.height());
  }
  if (!source.isEmpty()) {
    DrawImageCached(painter, image, source, AspectFit(target, source.size()), index);
    return;
  }
  painter.fillRect(target, Qt::black);
  DrawWaiting(painter, target, index);
}

void CClipIconView::DrawTileStillImage(QPainter& painter, const QRect& target, int index) {
  if (DrawCachedThumbnail(painter, target, index)) return;
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  LPCWSTR still = nullptr;
  if (clip.GetChapterCount() > 0) clip.GetChapter(0, &still);
  // A clip with no chapter, or whose first chapter has no still, falls back to its thumbnail.
  if (!still || !*still) {
    DrawTileThumbnail(painter, target, index);
    return;
  }
  QImage image;
  if (image.load(QString::fromStdWString(still))) DrawImageCached(painter, image, image.rect(), target, index);
}

void CClipIconView::DrawTileTexts(QPainter& painter, const QRect& tile, IYolClipInfo& clip) {
  if (!settings_) return;
  const int left = static_cast<int>(static_cast<float>(tile.x()) + 15 * scaleX_);
  const int right = static_cast<int>(static_cast<float>(tile.x() + tile.width()) - 15 * scaleX_);
  const int top = Geometry().FirstTextTop(tile);
  DrawFieldLines(painter, QRect(left, top, right - left, tile.y() + tile.height() - top), clip,
                 settings_->GetIconViewDispItems());
}

void CClipIconView::DrawFieldLines(QPainter& painter, const QRect& area, IYolClipInfo& clip,
                                   const std::vector<INT>& items) {
  // A clip without additional information gets no text lines at all.
  if (!platform::QueryAs<IYolClipAdditionalInfo>(&clip)) return;
  painter.setFont(textFont_);
  painter.setPen(Qt::white);
  float top = static_cast<float>(area.y());
  for (size_t i = 0; i < std::min<size_t>(items.size(), 4); ++i) {
    const INT column = items[i];
    // A skipped item takes up no line; the next valid one moves up into its place.
    if (column == -1 || (columnTable_ && !columnTable_->IsColumnValid(column))) continue;
    std::wstring caption;
    // A caption that cannot be made stays empty.
    if (columnTable_) (void)columnTable_->GetLabelCaption(column, &caption);
    const QString value = QString::fromStdWString(doc_->FormatClipField(column, clip));
    const QString both = QString::fromStdWString(caption) + value;
    const QRect line(area.x(), static_cast<int>(top), area.width(), area.y() + area.height() - static_cast<int>(top));
    const QString shown = painter.fontMetrics().horizontalAdvance(both) > line.width() ? value : both;
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(shown, Qt::ElideRight, line.width()));
    // Truncated to whole pixels after each line: at scale 1.125 the step is 22.5, and lines from 0
    // start at 0, 22, 44 and 66.
    top = static_cast<float>(static_cast<int>(top + 20 * scaleY_));
  }
}

void CClipIconView::resizeEvent(QResizeEvent* event) {
  CClipThumbIconBaseView::resizeEvent(event);
  // Before UpdateLayout, which reads the column count and tile height through Geometry() and so
  // needs the new icon size and gap.
  RecalcColumns();
  UpdateLayout();
}

void CClipIconView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CClipThumbIconBaseView::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  if (!StartLeftPress(point)) return;
  const INT index = HitTestClip(point);
  // A press beside the clips starts a selection band. The selection stays as it is until the mouse
  // moves or the button is released.
  band_ = index == -1;
  if (index == -1 || !doc_) return;
  PressClip(index, event->modifiers());
  EndLeftPress();
}
