#pragma once
// A posted window message on its way to the UI thread.

#include <QEvent>

#include "platform/ui/Message.h"

namespace platform::ui {

class MessageEvent final : public QEvent {
 public:
  MessageEvent(QEvent::Type type, HWND window_, UINT message_, WPARAM wParam_, LPARAM lParam_)
      : QEvent(type), window(window_), message(message_), wParam(wParam_), lParam(lParam_) {}

  const HWND window;
  const UINT message;
  const WPARAM wParam;
  const LPARAM lParam;
};

// Hands a message to the window's MessageTarget on the UI thread; 0 when the
// window is gone or takes no messages.
LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::ui
