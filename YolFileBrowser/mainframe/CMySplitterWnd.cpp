/*
 * Draws the two rows and reports the end of a drag. Showing the widget sets a flag, and the next
 * paint fills the background once and clears it. Each border handle keeps its own copy of the
 * frame's handle and posts to it.
 */
#include "YolFileBrowser/mainframe/CMySplitterWnd.h"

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

QSplitterHandle* CMySplitterWnd::createHandle() {
  // The row border tells the frame when a drag ends.
  class RowBorder final : public QSplitterHandle {
   public:
    RowBorder(Qt::Orientation orientation, QSplitter* parent, HWND frame)
        : QSplitterHandle(orientation, parent), frame_(frame) {}

   protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
      // Posted rather than sent, so the frame reads the sizes after the release has been fully
      // handled.
      platform::ui::PostMessage(frame_, WM_SPLITTER_MOVED, 0, 0);
      QSplitterHandle::mouseReleaseEvent(event);
    }

   private:
    HWND frame_;
  };
  return new RowBorder(orientation(), this, frame_);
}
