#pragma once
// The icon view: a grid of tiles, each with an icon band (type icon that
// opens the player, favourite star, five label boxes and the no-label box),
// the thumbnail or first still with its badges, and up to four text lines
// of the fields chosen in the settings. Pictures drawn are kept in the
// view's image cache. UI thread only.

#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "YolFileBrowser/views/IconViewGeometry.h"

class CClipIconView : public CClipThumbIconBaseView {
 public:
  explicit CClipIconView(QWidget* parent = nullptr);

  BOOL OnButtonClick(QPoint point) override;
  BOOL OnButtonHover(QPoint point) override;
  std::set<INT> GetClipsInRect(QRect rect) override;
  INT HitTestClip(QPoint point, BOOL* onImage = nullptr) override;
  void RecalcColumns() override;
  int GetColumnCount() override { return Geometry().Columns(); }
  int GetTileWidth() override { return Geometry().TileWidth(); }
  int GetTileHeight() override { return Geometry().TileHeight(); }
  QRect GetPlayMarkRect(QPoint origin) override { return Geometry().GetTypeIconRect(origin); }
  QRect GetThumbnailRect(QRect tile) override { return Geometry().Thumbnail(tile); }
  QRect GetFavoriteMarkRect(QRect tile) override { return Geometry().GetFavoriteIconRect(tile); }
  QRect GetLabelMarkRect(QRect tile, int mark) override { return Geometry().GetLabelBoxRect(tile, mark); }
  INT GetThumbnailKind() override { return 0; }

  // The geometry for the current size setting, scale and client width.
  IconViewGeometry Geometry();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  void DrawTileThumbnail(QPainter& painter, const QRect& target, int index);
  void DrawTileStillImage(QPainter& painter, const QRect& target, int index);
  // One line per display item that is set and valid, from the area's top
  // down; a line too wide for caption and value shows the value alone.
  void DrawFieldLines(QPainter& painter, const QRect& area, IYolClipInfo& clip, const std::vector<INT>& items);

 private:
  QRect ClientTile(int index);
  void DrawTile(QPainter& painter, const QRect& tile, int index);
  void DrawTileImage(QPainter& painter, const QRect& tile, int index);
  // Around the thumbnail of a selected clip or of the caret's.
  void DrawTileFrame(QPainter& painter, const QRect& tile, int index);
  void DrawTileTexts(QPainter& painter, const QRect& tile, IYolClipInfo& clip);
  bool DrawCachedThumbnail(QPainter& painter, const QRect& target, int index);
  void DrawImageCached(QPainter& painter, const QImage& image, const QRect& source, const QRect& target, int index);

  int iconSize_ = 14;
  int gap_ = 5;
};
