// The frame's input routing before any widget sees a key or mouse message:
// the activity tick, the wheel, windows whose keys are their own, the
// content lists' navigation keys, then the frame's accelerator table.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QWheelEvent>
#include <cstdint>

#include "JovFilePlayer/frame/mainframe/AcceleratorTable.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/WheelRouting.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"

namespace {

// Inclusive end of the range that starts at WM_KEYDOWN (0x0100), so key releases, characters and
// system keys count as keyboard input too.
constexpr UINT kLastKeyboardMessage = 0x0109;

bool Inside(const QWidget* outer, const QWidget* inner) {
  return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

}  // namespace

// A failed or empty query leaves the previous table in force, so the shortcuts do not vanish.
void CMainFrame::RebuildAcceleratorTable() {
  std::vector<ACCEL> table;
  if (accelerator_ && SUCCEEDED(accelerator_->GetAccelerators(0xFFFFFFFF, table)) && !table.empty())
    acceleratorTable_ = std::move(table);
}

BOOL CMainFrame::PreTranslateMessage(MSG* message) {
  if (!message) return FALSE;
  const bool keyboard = message->message >= WM_KEYDOWN && message->message <= kLastKeyboardMessage;
  const bool mouse = message->message >= WM_MOUSEMOVE && message->message <= WM_MOUSEHWHEEL;
  // Stamped before the returns below, so a wheel turn or a key typed into a dialog also puts off
  // the idle logout.
  if (keyboard || mouse) lastActivity_ = environment_.clock();
  if (message->message == WM_MOUSEWHEEL) return RouteWheel(*message);
  if (FocusBypassesAccelerators(*message)) return FALSE;
  const std::optional<WORD> command = TranslateAccelerator(acceleratorTable_, *message, HeldKeyModifiers());
  if (!command) return FALSE;
  OnCommand(*command);
  return TRUE;
}

BOOL CMainFrame::RouteWheel(const MSG& message) {
  QWidget* under = QApplication::widgetAt(QPoint(message.pt.x, message.pt.y));
  QWidget* render = panes_.preview ? &panes_.preview->RenderWindow() : nullptr;
  switch (::RouteWheel(under, panes_.preview, render, (message.wParam & MK_CONTROL) != 0)) {
    case WheelTarget::None:
      // TRUE reports the message as dealt with, so here the turn is dropped.
      return TRUE;
    case WheelTarget::UnderCursor:
      // The widget under the cursor gets the turn as its own wheel event.
      return FALSE;
    case WheelTarget::RenderWindow:
      platform::ui::SendMessage(platform::ui::HandleOf(render), message.message, message.wParam, message.lParam);
      return TRUE;
    case WheelTarget::Timeline:
      if (panes_.timeline) {
        const QPoint global(message.pt.x, message.pt.y);
        // The turn is the signed high word of wParam: 0xFF880000 gives 0xFF88, which the cast
        // makes -120. Without the cast it would be 65416, a turn the other way.
        const auto delta = static_cast<std::int16_t>((message.wParam >> 16) & 0xFFFF);
        QWheelEvent turn(panes_.timeline->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, delta),
                         Qt::NoButton, QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the event can live on the stack.
        QCoreApplication::sendEvent(panes_.timeline, &turn);
      }
      return TRUE;
  }
  return TRUE;
}

bool CMainFrame::FocusBypassesAccelerators(const MSG& message) const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus) return false;
  // The still viewer and the frame's dialogs have keys of their own.
  if (Inside(stillFrame_, focus)) return true;
  if (focus->window() != this && qobject_cast<const QDialog*>(focus->window())) return true;
  const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  // Virtual keys 0x21 to 0x28 are Page Up, Page Down, End, Home and the arrows. The key-down test
  // has to go with this one, since in a character message 0x21 is an exclamation mark.
  const bool navigation = message.wParam >= VK_PRIOR && message.wParam <= VK_DOWN;
  if (!keyDown || !navigation || !Inside(panes_.content, focus)) return false;
  // The focus may sit on a child of a list, such as an item editor, so the parents are searched up
  // to the content pane. Other controls in the pane leave these keys to the accelerators.
  for (const QWidget* widget = focus; widget && widget != panes_.content; widget = widget->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(widget)) return true;
  return false;
}
