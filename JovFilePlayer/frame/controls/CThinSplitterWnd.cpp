#include "JovFilePlayer/frame/controls/CThinSplitterWnd.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

class CThinSplitterHandle final : public QSplitterHandle {
 public:
  CThinSplitterHandle(Qt::Orientation orientation, QSplitter* parent, bool locked)
      : QSplitterHandle(orientation, parent), locked_(locked) {
    if (locked_) setCursor(Qt::ArrowCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (locked_) {
      event->ignore();
      return;
    }
    QSplitterHandle::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (locked_) {
      event->ignore();
      return;
    }
    QSplitterHandle::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (locked_) {
      event->ignore();
      return;
    }
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
      platform::ui::PostMessage(platform::ui::MainWindow(), WM_THIN_SPLITTER_RELEASED, 0, 0);
  }

 private:
  const bool locked_;
};

}  // namespace

CThinSplitterWnd::CThinSplitterWnd(Qt::Orientation orientation, BOOL locked, float scaleX, float scaleY,
                                   QWidget* parent)
    : QSplitter(orientation, parent), locked_(locked) {
  setHandleWidth(orientation == Qt::Horizontal ? static_cast<int>(4.0f * scaleX) : static_cast<int>(scaleY));
  // The bar's place is drawn while it is dragged and the panes follow on release.
  setOpaqueResize(false);
}

QSplitterHandle* CThinSplitterWnd::createHandle() {
  return new CThinSplitterHandle(orientation(), this, locked_ != FALSE);
}
