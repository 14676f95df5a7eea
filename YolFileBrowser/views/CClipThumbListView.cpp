/*
 * Shows each clip as one row of a vertical list, with marks and title on a header band and a grid
 * of thumbnails. Painting, hit tests and clicks all take their rectangles from a freshly built
 * ThumbListGeometry, so they agree; rows are laid out in document coordinates and shifted by the
 * scroll position. paintEvent passes each row through DrawRow to the grid code, which uses a
 * cached picture or composes one from chapter stills, a generated strip or a single thumbnail. The
 * GridResult handed back decides whether the picture is cached. The drawing methods rely on
 * paintEvent having checked doc_.
 */
#include "YolFileBrowser/views/CClipThumbListView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "YolFileBrowser/thumbnails/ThumbnailGeometry.h"
#include "YolFileBrowser/views/IconViewGeometry.h"

namespace {

// The header band's picture: a light vertical gradient, stretched over the band.
QImage HeaderImage() {
  // The height also sets the size of the marks: Geometry() takes 24 - 6 = 18 pixels at scale 1,
  // and 27 at scale 1.5.
  QImage image(24, 24, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 0, 24);
  gradient.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
  gradient.setColorAt(1, QColor(0xC8, 0xC8, 0xC8));
  painter.fillRect(image.rect(), gradient);
  return image;
}

QImage Load(const std::wstring& path) {
  QImage image;
  // An empty path and a file that cannot be read both end in a null image, which the callers test
  // for.
  if (!path.empty()) image.load(QString::fromStdWString(path));
  return image;
}

}  // namespace

CClipThumbListView::CClipThumbListView(QWidget* parent) : CClipThumbIconBaseView(parent), headerImage_(HeaderImage()) {}

// Nothing is kept between calls, so a new scale, tile size or viewport width takes effect at the
// next call.
ThumbListGeometry CClipThumbListView::Geometry() {
  ThumbListGeometry geometry;
  geometry.scaleX = scaleX_;
  geometry.scaleY = scaleY_;
  const SIZE tile = GetTileSize();
  geometry.tile = QSize(tile.cx, tile.cy);
  geometry.clientWidth = viewport()->width();
  geometry.markSize = static_cast<int>(static_cast<float>(headerImage_.height() - 6) * scaleY_);
  return geometry;
}

// Turns a document rectangle into a client one: a row at document y 600 is at 150 when scrolled by
// 450. The index is not checked against the list.
QRect CClipThumbListView::ClientInner(int index) {
  const ThumbListGeometry geometry = Geometry();
  return geometry.Inner(geometry.Row(index).translated(0, -verticalScrollBar()->value()));
}

INT CClipThumbListView::HitTestClip(QPoint point, BOOL* onGrid) {
  // Set before the early returns, so a miss leaves FALSE and not the caller's old value.
  if (onGrid) *onGrid = FALSE;
  if (!doc_) return -1;
  const ThumbListGeometry geometry = Geometry();
  // With rows 200 high and a scroll position of 450, a point at y 130 gives 580 / 200, row 2. The
  // lower bound of 1 prevents a division by zero.
  const int index = (point.y() + verticalScrollBar()->value()) / std::max(1, geometry.RowHeight());
  // A negative y has to be refused separately, since it would otherwise find a row scrolled out
  // above the viewport, or round to row 0.
  if (point.y() < 0 || index >= static_cast<int>(doc_->clips->size())) return -1;
  const QRect inner = ClientInner(index);
  // The margin between a row and its inner rectangle belongs to no clip.
  if (!inner.contains(point)) return -1;
  if (onGrid) *onGrid = geometry.GridArea(inner).contains(point) ? TRUE : FALSE;
  return index;
}

std::set<INT> CClipThumbListView::GetClipsInRect(QRect rect) {
  std::set<INT> found;
  if (!doc_) return found;
  const ThumbListGeometry geometry = Geometry();
  // The rectangle comes in client coordinates and must be normalized; with its top below its
  // bottom the loop finds nothing.
  const QRect document = rect.translated(0, verticalScrollBar()->value());
  const int height = std::max(1, geometry.RowHeight());
  const int count = static_cast<int>(doc_->clips->size());
  // Only rows the rectangle can reach are tested. For document y 250 to 610 and rows 200 high
  // these are 1, 2 and 3; row 4 starts at 800 and ends the loop.
  for (int index = std::max(0, document.top() / height); index < count && index * height <= document.bottom();
       ++index) {
    QRect inner = geometry.Inner(geometry.Row(index));
    // The right edge is taken from the tile width, not from Inner(). QRect's right is inclusive,
    // hence the 1: a tile width of 800 at scale 1 gives 789.
    inner.setRight(GetTileWidth() - static_cast<int>(10 * scaleX_) - 1);
    if (inner.intersects(document)) found.insert(index);
  }
  return found;
}

BOOL CClipThumbListView::OnButtonClick(QPoint point) {
  if (!doc_) return FALSE;
  const int height = std::max(1, Geometry().RowHeight());
  const int count = static_cast<int>(doc_->clips->size());
  // Starts at the first row on screen, row 2 for a scroll position of 450 and rows 200 high, and
  // stops at the first row that begins below the viewport.
  for (int index = verticalScrollBar()->value() / height; index < count; ++index) {
    const QRect inner = ClientInner(index);
    if (inner.top() > viewport()->height()) break;
    if (ClickMarks(inner, index, point)) return TRUE;
  }
  return FALSE;
}

BOOL CClipThumbListView::OnButtonHover(QPoint point) {
  if (!doc_) return FALSE;
  const ThumbListGeometry geometry = Geometry();
  const int count = static_cast<int>(doc_->clips->size());
  for (int index = verticalScrollBar()->value() / std::max(1, geometry.RowHeight()); index < count; ++index) {
    const QRect inner = ClientInner(index);
    if (inner.top() > viewport()->height()) break;
    // DrawClipMarks recognises the hovered mark by comparing rectangles, so this one must come
    // from the same Marks() and Inner() that DrawRow uses.
    if (const auto mark = geometry.Marks(inner).At(point)) {
      MoveHighlightRect(*mark);
      return TRUE;
    }
  }
  ClearHighlight();
  return FALSE;
}

void CClipThumbListView::paintEvent(QPaintEvent* event) {
  EnsureTextFont();
  // Reset ahead of the doc_ check, so that without a list no range from an earlier paint remains.
  firstFullyVisible = lastFullyVisible = firstPartlyVisible = lastPartlyVisible = -1;
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  painter.fillRect(client, Qt::black);
  if (!doc_) return;
  const ThumbListGeometry geometry = Geometry();
  const int height = std::max(1, geometry.RowHeight());
  const int scroll = verticalScrollBar()->value();
  const int count = static_cast<int>(doc_->clips->size());
  // The first row usually starts above the viewport: scrolled by 450 with rows 200 high, painting
  // begins with row 2 at y -50.
  for (int index = scroll / height, top = -(scroll % height); top < client.bottom() && index < count;
       ++index, top += height) {
    const QRect row(client.left(), top, client.width(), height);
    // Each row on screen is registered, even one outside the region to repaint, because the
    // visible range was reset above and would otherwise come out too small. Only the drawing is
    // skipped.
    RegisterVisibleTile(client, row, index);
    if (event->region().intersects(row)) DrawRow(painter, geometry, geometry.Inner(row), index);
  }
  // Comes after the rows so that they do not cover the band.
  DrawSelectionBand(painter);
  if (count == 0) DrawEmptyMessage(painter, client);
}

// The order matters: the band and the grey area are backgrounds for what follows, and the
// selection frame comes last because it reaches beyond the inner rectangle.
void CClipThumbListView::DrawRow(QPainter& painter, const ThumbListGeometry& geometry, const QRect& inner, int index) {
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  painter.drawImage(geometry.HeaderBand(inner), headerImage_);
  painter.fillRect(geometry.GridArea(inner), QColor::fromRgb(kCellGrey));
  DrawClipMarks(painter, clip, geometry.Marks(inner), true);
  DrawRowThumbnails(painter, geometry, inner, index);
  DrawRowTitle(painter, geometry.Title(inner), clip);
  DrawSelectionFrame(painter, inner, index);
}

void CClipThumbListView::DrawRowTitle(QPainter& painter, const QRect& rect, IYolClipInfo& clip) {
  painter.setFont(textFont_);
  painter.setPen(Qt::black);
  const QString title = QString::fromWCharArray(clip.GetTitle() ? clip.GetTitle() : L"");
  // The title is shortened with the painter's current metrics, so the font has to be set first. A
  // null title is drawn as an empty one.
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(title, Qt::ElideRight, rect.width()));
}

void CClipThumbListView::DrawSelectionFrame(QPainter& painter, const QRect& inner, int index) {
  const bool selected = doc_->selection.contains(index);
  if (!selected && index != doc_->focusIndex) return;
  // Selection wins over focus: a row with both gets only the blue frame.
  painter.setPen(QPen(QColor::fromRgb(selected ? kSelectionFrameColour : kCaretFrameColour),
                      std::max(1, static_cast<int>(scaleY_))));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(Scaled(inner, 5, 5));
}

void CClipThumbListView::DrawRowThumbnails(QPainter& painter, const ThumbListGeometry& geometry, const QRect& inner,
                                           int index) {
  const int cells = geometry.DrawnCells(inner);
  // Also protects the row calculations further down, which divide by the cell count.
  if (cells < 1) return;
  // Cached grids were drawn for the old cell count.
  if (cells != cellsPerRow_) cache_.Clear();
  cellsPerRow_ = cells;
  const QRect grid = geometry.Grid(inner, cells);
  // A grid out of sight is left before any thumbnail file is loaded for it.
  if (!painter.viewport().intersects(grid)) return;
  DrawGridCached(painter, geometry, grid, cells, index);
  // Badges go on top of the grid and never into the cached picture, so a change to them does not
  // require composing the grid again.
  DrawBadges(painter, grid.topLeft(), *(*doc_->clips)[static_cast<size_t>(index)].Get());
}

void CClipThumbListView::DrawGridCached(QPainter& painter, const ThumbListGeometry& geometry, const QRect& grid,
                                        int cells, int index) {
  if (DrawCachedGrid(painter, grid, index)) return;
  const int limit = settings_ ? settings_->GetMaxClipThumbnailCacheCount() : 0;
  // A limit of 0, or no settings, means no caching, and the cells are painted straight to the
  // screen.
  if (limit == 0) {
    painter.fillRect(grid, Qt::black);
    DrawGridCells(painter, geometry, grid, cells, index);
    return;
  }
  QImage picture(grid.size(), QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter offscreen(&picture);
  // The picture starts at its own origin, so the grid is moved there for drawing; the result is
  // placed at the real position afterwards.
  const GridResult result = DrawGridCells(offscreen, geometry, grid.translated(-grid.topLeft()), cells, index);
  // Painting on the picture has to end before it is drawn to the screen and moved into the cache.
  offscreen.end();
  painter.drawImage(grid.topLeft(), picture);
  // Waiting and single-thumbnail grids are not kept, so the next paint looks for the finished
  // strip again. Moving the picture must stay the last step, as it is empty afterwards.
  if (result == kGridComplete) cache_.Add(index, std::move(picture), limit);
}

bool CClipThumbListView::DrawCachedGrid(QPainter& painter, const QRect& grid, int index) {
  const QImage* cached = cache_.Find(index);
  if (!cached) return false;
  painter.drawImage(grid.topLeft(), *cached);
  return true;
}

CClipThumbListView::GridResult CClipThumbListView::DrawGridCells(QPainter& painter, const ThumbListGeometry& geometry,
                                                                 const QRect& grid, int cells, int index) {
  // Type 0, or no settings, uses the generated strip from the first cell. Other types begin with
  // the chapter stills, so DrawChapterGrid can count on settings_ being there.
  if (settings_ && settings_->GetClipThumbnailType() != 0)
    return DrawChapterGrid(painter, geometry, grid, cells, index);
  return DrawGeneratedGrid(painter, geometry, grid, cells, 0, index);
}

void CClipThumbListView::FillFramedCell(QPainter& painter, const QRect& cell, const QImage& image,
                                        const QRect& source) {
  painter.fillRect(cell, QColor::fromRgb(kCellGrey));
  const int dx = static_cast<int>(2 * scaleX_);
  const int dy = static_cast<int>(2 * scaleY_);
  // The source is stretched to the cell less two scaled pixels on each side, where the grey stays
  // visible as a frame.
  painter.drawImage(cell.adjusted(dx, dy, -dx, -dy), image, source);
}

CClipThumbListView::GridResult CClipThumbListView::DrawGeneratedGrid(QPainter& painter,
                                                                     const ThumbListGeometry& geometry,
                                                                     const QRect& grid, int cells, int start,
                                                                     int index) {
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  std::wstring path;
  // A missing creator, a failed call and an unreadable file all give a null strip and lead to the
  // single thumbnail below.
  const QImage strip =
      creator_ && SUCCEEDED(creator_->GetMultipleThumbnailCopyPath(&clip, path)) ? Load(path) : QImage();
  if (!strip.isNull()) {
    // Rounds up, so a last row that is only partly needed still counts: 10 thumbnails at 4 per row
    // take 3 rows.
    const int rows = (cells + kThumbnailCells - 1) / cells;
    // Cells count from start but frames from 0: after three chapter stills, cell 3 shows the
    // strip's first frame. Cells past the strip's end are filled grey.
    for (int cell = start, frame = 0; cell < rows * cells; ++cell, ++frame) {
      const QRect target = geometry.Cell(grid, cells, cell);
      const QRect source(frame * kThumbnailCellWidth, 0, kThumbnailCellWidth, kThumbnailHeight);
      if (source.left() < strip.width())
        FillFramedCell(painter, target, strip, source);
      else
        painter.fillRect(target, QColor::fromRgb(kCellGrey));
    }
    return kGridComplete;
  }
  if (DrawSingleThumbnailCell(painter, geometry.Cell(grid, cells, start), clip) == kGridSingle) return kGridSingle;
  DrawWaiting(painter, grid, index);
  return kGridWaiting;
}

CClipThumbListView::GridResult CClipThumbListView::DrawSingleThumbnailCell(QPainter& painter, const QRect& cell,
                                                                           IYolClipInfo& clip) {
  std::wstring path;
  const QImage image = creator_ && SUCCEEDED(creator_->GetSingleThumbnailCopyPath(&clip, path)) ? Load(path) : QImage();
  // Draws nothing in this case; the caller then puts up the waiting text.
  if (image.isNull()) return kGridWaiting;
  const QRect fitted = AspectFit(cell, image.size());
  painter.fillRect(fitted, QColor::fromRgb(kCellGrey));
  painter.drawImage(fitted, image);
  return kGridSingle;
}

CClipThumbListView::GridResult CClipThumbListView::DrawChapterGrid(QPainter& painter, const ThumbListGeometry& geometry,
                                                                   const QRect& grid, int cells, int index) {
  IYolClipInfo& clip = *(*doc_->clips)[static_cast<size_t>(index)].Get();
  std::vector<std::wstring> stills;
  for (ULONG chapter = 0; chapter < clip.GetChapterCount(); ++chapter) {
    LPCWSTR still = nullptr;
    // Chapters without a usable still are left out and later ones move up: if only chapters 0 and
    // 2 have one, they fill cells 0 and 1.
    if (SUCCEEDED(clip.GetChapter(chapter, &still)) && still && *still) stills.emplace_back(still);
  }
  const int rows = (cells + kThumbnailCells - 1) / cells;
  for (int cell = 0; cell < std::min<int>(rows * cells, static_cast<int>(stills.size())); ++cell) {
    const QImage image = Load(stills[static_cast<size_t>(cell)]);
    // A still that cannot be loaded keeps its place, so its cell stays blank and the following
    // ones do not shift.
    if (!image.isNull()) FillFramedCell(painter, geometry.Cell(grid, cells, cell), image, image.rect());
  }
  // Type 2 fills the cells after the stills from the strip; with no stills this is the plain
  // generated grid. Its result is passed on, so a grid still waiting for the strip is not cached.
  // For other types the remaining cells keep the black background.
  if (settings_->GetClipThumbnailType() == 2 && stills.size() < static_cast<size_t>(kThumbnailCells))
    return DrawGeneratedGrid(painter, geometry, grid, cells, static_cast<int>(stills.size()), index);
  return kGridComplete;
}

void CClipThumbListView::resizeEvent(QResizeEvent* event) {
  CClipThumbIconBaseView::resizeEvent(event);
  // The geometry depends on the viewport's width, so the layout must follow each resize.
  UpdateLayout();
}

void CClipThumbListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CClipThumbIconBaseView::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  if (!StartLeftPress(point)) return;
  // Set before the hit test, so a press on empty space can start a selection band.
  band_ = true;
  const INT index = HitTestClip(point);
  if (index == -1 || !doc_) return;
  // Read before PressClip, which can change the selection.
  const bool wasSelected = doc_->selection.contains(index);
  PressClip(index, event->modifiers());
  // A press on the grid starts a drag on the next move; one right of the grid can start a band.
  const ThumbListGeometry geometry = Geometry();
  const int tile = std::max(1, geometry.tile.width());
  // Counts the cells across the viewport, a partly visible one included, up to the number the grid
  // has per row: 700 pixels with tiles of 200 give 4, unless the grid has fewer.
  const int gridCells = std::min((viewport()->width() + tile - 1) / tile, kThumbnailCells / geometry.GridRows());
  // Only x is compared, so a press on the header band over the grid's width also leads to a drag.
  // A plain press on a clip that was already selected does so anywhere in the row, which lets the
  // whole selection be dragged.
  if (point.x() < tile * gridCells || (wasSelected && event->modifiers() == Qt::NoModifier)) band_ = false;
  EndLeftPress();
}
