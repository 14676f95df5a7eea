#pragma once
// The player frame's splitter with thin bars scaled to the DPI: a gap of 4
// pixels at 96 DPI between columns and of 1 between rows. A locked splitter's
// bars cannot be grabbed and show no resize cursor; a movable one tells the
// main window after each release of a bar, so that the frame stores the new
// pane sizes. UI thread only.

#include <QSplitter>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "platform/win/Types.h"

// Posted to the application's main window when a movable splitter's bar was
// released; wParam 0, lParam 0.
inline constexpr UINT WM_THIN_SPLITTER_RELEASED = WM_CONTENT_SPLITTER_MOVED;

class CThinSplitterWnd final : public QSplitter {
 public:
  // Horizontal orientation lays out columns, vertical rows.
  CThinSplitterWnd(Qt::Orientation orientation, BOOL locked, float scaleX, float scaleY, QWidget* parent = nullptr);

  BOOL IsLocked() const { return locked_; }

 protected:
  QSplitterHandle* createHandle() override;

 private:
  const BOOL locked_;
};
