#pragma once
// A posted window message on its way to the UI thread.

#include <QEvent>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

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

// Qt queues posted events under its own locks, built on futexes that the
// thread sanitizer cannot see. The poster marks the event as handed over and
// the UI thread takes it before reading it, so that the sanitizer sees the
// order Qt gives; other builds have nothing to do.
inline void MarkPosted([[maybe_unused]] const QEvent* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<QEvent*>(event));
#endif
}
inline void TakePosted([[maybe_unused]] const QEvent* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<QEvent*>(event));
#endif
}

// Hands a message to the window's MessageTarget on the UI thread; 0 when the
// window is gone or takes no messages.
LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform::ui
