/*
 * Runs the black, frameless window that holds the preview, changing its parent, fill and place in
 * answer to messages and calling back to its owner for the tracks. Moves and resizes end in
 * NotePlace, which stores the screen rectangle under placeLock_, so ScreenRect can answer without
 * touching the widget. Mouse input is also posted to the parent widget.
 */
#include "RovaTool/previewhost/CPreviewWnd.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdint>
#include <optional>

#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"

namespace {

// The 16-bit cast keeps a negative low word from setting bits of the high one: (-3, 5) becomes
// 0x5FFFD.
LPARAM PackWords(int low, int high) {
  const auto word = [](int value) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)); };
  return static_cast<LPARAM>(word(low) | (word(high) << 16));
}

// Each half keeps its sign: 0xFFFFFFF600000014 splits into -10 and 20.
INT High32(std::uint64_t value) { return static_cast<INT>(static_cast<std::uint32_t>(value >> 32)); }
INT Low32(std::uint64_t value) { return static_cast<INT>(static_cast<std::uint32_t>(value)); }

}  // namespace

CPreviewWnd::CPreviewWnd(Owner owner) : owner_(std::move(owner)) {
  setWindowTitle(QStringLiteral("RovaPreviewWnd"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setGeometry(0, 0, 1, 1);
  NotePlace();
}

HWND CPreviewWnd::Handle() { return platform::ui::HandleOf(this); }

RECT CPreviewWnd::ScreenRect() {
  std::lock_guard hold(placeLock_);
  return screenRect_;
}

void CPreviewWnd::NotePlace() {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  std::lock_guard hold(placeLock_);
  screenRect_ = {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void CPreviewWnd::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  NotePlace();
}

void CPreviewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  NotePlace();
}

LRESULT CPreviewWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PWM_SETPARENT: {
      QWidget* parent = platform::ui::WidgetOf(reinterpret_cast<HWND>(wParam));
      // Changing the parent moves the widget to (0, 0) and hides it, so the geometry is kept here,
      // set again afterwards and followed by show.
      const QRect place = geometry();
      if (parent)
        setParent(parent, Qt::Widget);
      else
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
      setGeometry(place);
      show();
      // The same geometry lies elsewhere on the screen under another parent, so the rectangle is
      // taken again even if no move event came.
      NotePlace();
      return 0;
    }
    case PWM_FILLBLACK:
      owner_.fillBlack();
      update();
      return 0;
    case PWM_SETPOSITION: {
      const auto position = static_cast<std::uint64_t>(wParam);
      const auto size = static_cast<std::uint64_t>(lParam);
      setGeometry(High32(position), Low32(position), High32(size), Low32(size));
      NotePlace();
      // Comes after setGeometry, so the owner places the tracks in a window that already has its
      // new size.
      owner_.placeTracks();
      return 0;
    }
    default:
      return 0;
  }
}

bool CPreviewWnd::event(QEvent* event) {
  ForwardMouse(*event);
  return QWidget::event(event);
}

void CPreviewWnd::ForwardMouse(const QEvent& event) {
  const std::optional<MSG> message = platform::ui::InputMessageOf(*this, event);
  // Without a parent widget there is nobody to forward to, so a top-level window keeps its mouse
  // input to itself.
  if (!message || message->message < WM_MOUSEMOVE || message->message > WM_MOUSEHWHEEL || !parentWidget()) return;
  QPoint position;
  if (event.type() == QEvent::Wheel)
    position = static_cast<const QWheelEvent&>(event).position().toPoint();
  else
    position = static_cast<const QMouseEvent&>(event).position().toPoint();
  const QPoint inParent = mapToParent(position);
  platform::ui::PostMessage(platform::ui::HandleOf(parentWidget()), message->message, message->wParam,
                            PackWords(inParent.x(), inParent.y()));
}
