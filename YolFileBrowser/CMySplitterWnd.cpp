/*
 * A splitter with its panes one above the other that fills its background once after each show and
 * tells the frame when a handle is let go. Handles are caught as they arrive as children; the
 * event filter put on them posts WM_SPLITTER_MOVED to the frame at a mouse button release.
 */
#include "YolFileBrowser/CMySplitterWnd.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QSplitterHandle>

#include "platform/ui/MessageBridge.h"

CMySplitterWnd::CMySplitterWnd(QWidget* parent, HWND frame) : QSplitter(Qt::Vertical, parent), frame_(frame) {
  setChildrenCollapsible(false);
  setCursor(Qt::ArrowCursor);
}

void CMySplitterWnd::showEvent(QShowEvent* event) {
  erasePending_ = true;
  QSplitter::showEvent(event);
}

void CMySplitterWnd::paintEvent(QPaintEvent* event) {
  if (erasePending_) {
    erasePending_ = false;
    QPainter(this).fillRect(rect(), Qt::darkGray);
  }
  QSplitter::paintEvent(event);
}

// The row border's handles are children made by QSplitter; the release of a
// drag is seen on them.
void CMySplitterWnd::childEvent(QChildEvent* event) {
  if (event->added())
    if (auto* handle = qobject_cast<QSplitterHandle*>(event->child())) handle->installEventFilter(this);
  QSplitter::childEvent(event);
}

bool CMySplitterWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) platform::ui::PostMessage(frame_, WM_SPLITTER_MOVED, 0, 0);
  // The release is passed on, so the handle still ends its own drag.
  return QSplitter::eventFilter(watched, event);
}
