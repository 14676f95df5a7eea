/*
 * Translates Qt key, mouse and wheel events into MSG records. InputMessageOf picks a builder by
 * event type, and that builder fills in the receiver's handle, message number, packed parameters,
 * time and screen position. An event with no counterpart here yields nullopt, which the message
 * loop treats as not consumed. Nothing is stored between calls.
 */
#include "platform/ui/InputMessage.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace platform::ui {
namespace {

// The low and high 16 bits of a message parameter, each a signed coordinate
// or count as Windows packs them.
LPARAM PackWords(int low, int high) {
  // Going through 16 bits first cuts off the sign extension; otherwise a negative low value would
  // overwrite the high word. PackWords(-1, 2) gives 0x0002FFFF.
  const auto word = [](int value) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)); };
  return static_cast<LPARAM>(word(low) | (word(high) << 16));
}

POINT PointOf(QPoint point) { return POINT{point.x(), point.y()}; }

WPARAM KeyStateFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// Also takes a ShortcutOverride, which counts as a key going down because only KeyRelease is
// treated as up. The filter thus sees the same message for the override as for the press it
// announces.
std::optional<MSG> KeyMessage(QWidget& receiver, const QKeyEvent& key) {
  const bool down = key.type() != QEvent::KeyRelease;
  // Alt itself is tested by key code as well, since the modifier state need not include Alt in the
  // event of that key's own press or release.
  const bool system = key.modifiers() & Qt::AltModifier || key.key() == Qt::Key_Alt;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1; bit 30 is the key's previous state, bit 31 the transition.
  LPARAM flags = 1;
  // A first press gives 0x00000001, an auto-repeated one 0x40000001 and a release 0xC0000001. The
  // scan code bits stay zero.
  if (!down || key.isAutoRepeat()) flags |= LPARAM{1} << 30;
  if (!down) flags |= LPARAM{1} << 31;
  // A key event carries no position, so the cursor's current one is used. The time keeps only the
  // low 32 bits of Qt's timestamp.
  return MSG{HandleOf(&receiver),    message, VirtualKeyOf(key.key()), flags, static_cast<DWORD>(key.timestamp()),
             PointOf(QCursor::pos())};
}

// Each table is ordered down, up, double click, and the switch below indexes it in that order.
// Buttons other than left, right and middle have no message.
std::optional<UINT> ButtonMessage(QEvent::Type type, Qt::MouseButton button) {
  static constexpr UINT kLeft[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  static constexpr UINT kRight[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
  static constexpr UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
  const UINT* messages = button == Qt::LeftButton     ? kLeft
                         : button == Qt::RightButton  ? kRight
                         : button == Qt::MiddleButton ? kMiddle
                                                      : nullptr;
  if (!messages) return std::nullopt;
  switch (type) {
    case QEvent::MouseButtonPress:
      return messages[0];
    case QEvent::MouseButtonRelease:
      return messages[1];
    // MouseMessage passes only button events, so what remains here is the double click.
    default:
      return messages[2];
  }
}

std::optional<MSG> MouseMessage(QWidget& receiver, const QMouseEvent& mouse) {
  std::optional<UINT> message = WM_MOUSEMOVE;
  // A move has no button of its own, so it keeps WM_MOUSEMOVE and skips the button lookup.
  if (mouse.type() != QEvent::MouseMove) message = ButtonMessage(mouse.type(), mouse.button());
  if (!message) return std::nullopt;
  // Qt's button state matches the Windows flags: a button is down in its own
  // press and up in its own release.
  const QPoint position = mouse.position().toPoint();
  return MSG{HandleOf(&receiver),
             *message,
             KeyStateFlags(mouse.buttons(), mouse.modifiers()),
             PackWords(position.x(), position.y()),
             static_cast<DWORD>(mouse.timestamp()),
             PointOf(mouse.globalPosition().toPoint())};
}

// Sends one message for each wheel event. The horizontal message is used only when there is no
// vertical movement, so a diagonal scroll reports its vertical part and drops the other. Unlike
// the other mouse messages, the packed position is in screen coordinates.
std::optional<MSG> WheelMessage(QWidget& receiver, const QWheelEvent& wheel) {
  const QPoint delta = wheel.angleDelta();
  const bool horizontal = delta.y() == 0 && delta.x() != 0;
  const int steps = horizontal ? delta.x() : delta.y();
  const QPoint global = wheel.globalPosition().toPoint();
  // The signed delta goes in the high word of wParam and the button flags in the low word. One
  // notch towards the user is -120, packed as 0xFF880000; with Ctrl held it becomes 0xFF880008.
  // The mask keeps the delta out of the flag bits and drops anything above 32 bits.
  return MSG{
      HandleOf(&receiver),
      horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
      KeyStateFlags(wheel.buttons(), wheel.modifiers()) | (static_cast<WPARAM>(PackWords(0, steps)) & 0xFFFF0000u),
      PackWords(global.x(), global.y()),
      static_cast<DWORD>(wheel.timestamp()),
      PointOf(global)};
}

}  // namespace

// Letters, digits and F1 to F24 are consecutive in both numberings, so an offset converts them: F5
// is VK_F1 + 4, or 0x74. The other keys are listed one by one. KeyMessage still builds a message
// when the result is 0.
UINT VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<UINT>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<UINT>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift to be read
    // separately.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    // Key_Enter is the keypad's key, which shares its code with Return.
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Pause:
      return VK_PAUSE;
    case Qt::Key_CapsLock:
      return VK_CAPITAL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Print:
      return VK_SNAPSHOT;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Menu:
      return VK_APPS;
    default:
      return 0;
  }
}

std::optional<MSG> InputMessageOf(QWidget& receiver, const QEvent& event) {
  // The type decides which cast is valid, so a new case must go with the builder for its event
  // class.
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      return KeyMessage(receiver, static_cast<const QKeyEvent&>(event));
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return MouseMessage(receiver, static_cast<const QMouseEvent&>(event));
    case QEvent::Wheel:
      return WheelMessage(receiver, static_cast<const QWheelEvent&>(event));
    default:
      return std::nullopt;
  }
}

}  // namespace platform::ui
