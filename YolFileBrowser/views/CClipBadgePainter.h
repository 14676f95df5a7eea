#pragma once
// The small badges drawn over a clip tile's thumbnail: 3D and channel-count
// badges in a grid of slots from the bottom left, the NEW corner badge for
// recent recordings and the flag corner badge, placed and sized for any
// tile zoom and display scale. The pictures are the browser's own artwork,
// drawn once per painter. UI thread only.

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "YolClipInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"

// Slot k of the badge grid for a tile at origin with size percentage p.
QRect BadgeSlotRect(int slot, QPoint origin, float scaleX, float scaleY, int percent);
// A corner badge of the image size at the origin.
QRect CornerBadgeRect(QSize image, QPoint origin, float scaleX, float scaleY, int percent);

class CClipBadgePainter {
 public:
  // Empty images get the browser's own NEW and flag pictures.
  CClipBadgePainter(std::shared_ptr<CBrowserSetting> settings, float scaleX, float scaleY, QImage newBadge = {},
                    QImage flagBadge = {});

  // Each returns 0 when it drew or had nothing to draw, 1 when the clip lacks what it reads.
  int Draw3DBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent, int& slot);
  int DrawMultiChannelBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent, int& slot);
  int DrawNewBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent);
  int DrawFlagBadge(QPainter& painter, QPoint origin, IYolClipInfo& clip, int percent);

  // The local time now; tests set their own.
  std::function<SYSTEMTIME()> now;

 private:
  void DrawStripCell(QPainter& painter, QRect target, int cellX);

  std::shared_ptr<CBrowserSetting> settings_;
  float scaleX_;
  float scaleY_;
  // Sixteen 130 x 45 cells side by side; the painter uses 2CH, 3CH, 4CH and 3D.
  QImage strip_;
  QImage newBadge_;
  QImage flagBadge_;
};
