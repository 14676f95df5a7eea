#pragma once
// The thumbnail list view: one clip per row, a header band with the play
// or still mark, the title, the favourite star and the label marks, and
// below it the clip's twelve-frame grid (generated frames or chapter stills),
// in as many cells per row as the width allows. Drawn grids are kept in the
// view's image cache. UI thread only.

#include <QImage>

#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "YolFileBrowser/views/ThumbListGeometry.h"

class CClipThumbListView : public CClipThumbIconBaseView {
 public:
  explicit CClipThumbListView(QWidget* parent = nullptr);

  BOOL OnButtonClick(QPoint point) override;
  BOOL OnButtonHover(QPoint point) override;
  std::set<INT> GetClipsInRect(QRect rect) override;
  INT HitTestClip(QPoint point, BOOL* onGrid = nullptr) override;
  void RecalcColumns() override {}
  int GetColumnCount() override { return 1; }
  int GetTileWidth() override { return viewport()->width(); }
  int GetTileHeight() override { return Geometry().RowHeight(); }
  QRect GetPlayMarkRect(QPoint origin) override { return Geometry().PlayMark(origin); }
  QRect GetThumbnailRect(QRect inner) override { return Geometry().Thumbnail(inner); }
  QRect GetFavoriteMarkRect(QRect inner) override { return Geometry().Star(inner); }
  QRect GetLabelMarkRect(QRect inner, int mark) override { return Geometry().LabelMark(inner, mark); }
  INT GetThumbnailKind() override { return 1; }

  // The geometry for the current size setting, scale and client width.
  ThumbListGeometry Geometry();
  // Row i's inner rectangle in client coordinates.
  QRect ClientInner(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The result of drawing a grid: complete (kept in the cache), a single
  // picture or waiting (drawn again next time).
  enum GridResult { kGridComplete = 0, kGridSingle = 1, kGridWaiting = -1 };

  void DrawRow(QPainter& painter, const ThumbListGeometry& geometry, const QRect& inner, int index);
  void DrawRowTitle(QPainter& painter, const QRect& rect, IYolClipInfo& clip);
  void DrawSelectionFrame(QPainter& painter, const QRect& inner, int index);
  void DrawRowThumbnails(QPainter& painter, const ThumbListGeometry& geometry, const QRect& inner, int index);
  // The grid from the image cache, else drawn and, when complete, cached.
  void DrawGridCached(QPainter& painter, const ThumbListGeometry& geometry, const QRect& grid, int cells, int index);
  // False when the cache does not hold the clip's grid.
  bool DrawCachedGrid(QPainter& painter, const QRect& grid, int index);
  GridResult DrawGridCells(QPainter& painter, const ThumbListGeometry& geometry, const QRect& grid, int cells,
                           int index);
  GridResult DrawGeneratedGrid(QPainter& painter, const ThumbListGeometry& geometry, const QRect& grid, int cells,
                               int start, int index);
  GridResult DrawSingleThumbnailCell(QPainter& painter, const QRect& cell, IYolClipInfo& clip);
  GridResult DrawChapterGrid(QPainter& painter, const ThumbListGeometry& geometry, const QRect& grid, int cells,
                             int index);
  void FillFramedCell(QPainter& painter, const QRect& cell, const QImage& image, const QRect& source);

  QImage headerImage_;
  int markSize_ = 18;
  int cellsPerRow_ = -1;
};
