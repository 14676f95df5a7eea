/*
 * Carries window messages to their MessageTarget on the UI thread. Posting queues an event on the
 * shared state object, while sending calls the target directly or blocks until the UI thread has
 * done so. Both end in a lookup by handle.
 */
#include "platform/ui/MessageBridge.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "platform/ui/MessageEvent.h"
#include "platform/ui/SharedState.h"

namespace platform::ui {
namespace {

bool OnUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

}  // namespace

LRESULT DeliverMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* target = dynamic_cast<MessageTarget*>(WidgetOf(window));
  return target ? target->OnMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A live handle means the state exists: handles are made there.
  if (!IsWindow(window)) return FALSE;
  SharedState& state = *FindSharedState();
  // Qt's event queue owns the event once it is posted, so it must not be touched afterwards.
  auto* event = new MessageEvent(state.messageEventType, window, message, wParam, lParam);
  MarkPosted(event);
  QCoreApplication::postEvent(&state, event);
  return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  // A blocking queued call to one's own thread would deadlock, hence the direct call.
  if (OnUiThread()) return DeliverMessage(window, message, wParam, lParam);

  LRESULT result = 0;
  // Capturing by reference works because this frame waits until the lambda has run.
  QMetaObject::invokeMethod(
      FindSharedState(), [&] { result = DeliverMessage(window, message, wParam, lParam); },
      Qt::BlockingQueuedConnection);
  return result;
}

void PostQuitMessage(int exitCode) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

}  // namespace platform::ui
