#pragma once
// The calendar day view: a band per recording day, headed by the date and
// its weekday (one band for the undated clips first), with rows of tiles
// that show the thumbnail, the recording time on it and up to four field
// lines chosen in the settings. UI thread only.

#include <QFont>
#include <optional>

#include "YolFileBrowser/views/calendar/CClipCalendarView.h"
#include "YolFileBrowser/views/calendar/CalendarDateGeometry.h"

class CClipCalendarDateView : public CClipCalendarView {
 public:
  explicit CClipCalendarDateView(QWidget* parent = nullptr);

  BOOL OnButtonClick(QPoint) override { return FALSE; }
  BOOL OnButtonHover(QPoint) override { return FALSE; }
  std::set<INT> GetClipsInRect(QRect rect) override;
  // onThumbnail: the point also lies within the thumbnail's height from the tile's top.
  INT HitTestClip(QPoint point, BOOL* onThumbnail = nullptr) override;
  int GetColumnCount() override { return DateGeometry().Columns(); }
  int GetTileWidth() override { return DateGeometry().TileWidth(); }
  int GetTileHeight() override { return DateGeometry().TileHeight(); }
  void UpdateLayout() override;
  bool OnGridKey(int key, Qt::KeyboardModifiers modifiers) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The check sum of the top visible clip of the last paint, -1 when none.
  int GetTopClipCheckSum() const;
  // The check sum of the focused clip, else of the clip under the cursor; -1 when neither.
  int GetFocusedClipDate() const { return FocusedOrHotCheckSum(); }
  // Scrolls to the band of the clip with the check sum; nothing when no clip has it.
  void ShowDate(int checkSum);

  CalendarDateGeometry DateGeometry();
  // The document's day groups; none while it has no calendar groups.
  std::optional<DayGroups> Groups() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Calls visit(index, tile in client coordinates) for the tiles of the rows
  // that reach into the client range [top, bottom), band by band.
  template <typename Visit>
  void ForTilesBetween(int top, int bottom, Visit visit);
  void DrawHeader(QPainter& painter, const QRect& header, int firstIndex);
  void DrawDateTile(QPainter& painter, const CalendarDateGeometry& geometry, const QRect& tile, int index);

  QFont dateFont_;
  QFont timeFont_;
  int totalHeight_ = 0;
};
