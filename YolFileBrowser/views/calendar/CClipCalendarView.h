#pragma once
// What the calendar month and day views share over the icon view: the
// refresh that switches the document to calendar groups, hover tracking
// over whole tiles, the selection rules of their keys, a tile's picture
// with its badges at a given scale, and the translucent boxes behind texts
// on pictures. Neither view has tile marks. UI thread only.

#include <optional>

#include "YolFileBrowser/views/CClipIconView.h"
#include "YolFileBrowser/views/ClipGrid.h"

class CClipCalendarView : public CClipIconView {
 public:
  using CClipIconView::CClipIconView;

  void RefreshClips() override;
  void RecalcColumns() override {}
  QRect GetPlayMarkRect(QPoint) override { return {}; }
  QRect GetThumbnailRect(QRect) override { return {}; }
  QRect GetFavoriteMarkRect(QRect) override { return {}; }
  QRect GetLabelMarkRect(QRect, int) override { return {}; }

 protected:
  BOOL HotOverWholeTile() const override { return TRUE; }
  void wheelEvent(QWheelEvent* event) override;

  // Shift selects from the anchor to the target, Control leaves the
  // selection, neither selects the target alone and moves the anchor there.
  void SelectForKey(int target, Qt::KeyboardModifiers modifiers);
  // The focus moves to the target; the main frame hears of it.
  void FocusAfterKey(int target);
  // The clip's calendar date, none for an index outside the list or an undated clip.
  std::optional<SYSTEMTIME> DateAt(int index) const;
  // The check sum of the document's focused clip, else of the clip under the cursor; -1 when neither.
  int FocusedOrHotCheckSum() const;

  // The still or thumbnail as the settings choose, then the badges at percent.
  void DrawTilePicture(QPainter& painter, const QRect& picture, int index, int badgePercent);
  // Black at half opacity, then the text centred on one line.
  static void DrawBoxedText(QPainter& painter, const QRect& box, const QString& text, const QFont& font, QColor colour);
  // The system message font at points x the horizontal scale, weight 400.
  QFont ScaledFont(float points);
};
