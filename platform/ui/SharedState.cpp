#include "platform/ui/SharedState.h"

#include <QCoreApplication>
#include <QVariant>
#include <atomic>

#include "platform/ui/MessageEvent.h"
#include "platform/ui/QtServices.h"

namespace platform::ui {
namespace {

constexpr char kStateProperty[] = "platform.ui.state";

// This library's copy of the pointer, so that only the first look in each
// library reads the application's property.
std::atomic<SharedState*> cachedState{nullptr};

}  // namespace

SharedState::SharedState(QObject* application)
    : QObject(application),
      services(QtServices()),
      messageEventType(static_cast<QEvent::Type>(QEvent::registerEventType())) {}

// Every posted message goes through this one object on the UI thread, so
// messages keep the order they were posted in, across windows too, and a
// window is looked up only when its message is delivered.
bool SharedState::event(QEvent* event) {
  TakePosted(event);
  if (event->type() != messageEventType) return QObject::event(event);
  const auto& message = static_cast<const MessageEvent&>(*event);
  DeliverMessage(message.window, message.message, message.wParam, message.lParam);
  return true;
}

SharedState* FindSharedState() {
  if (SharedState* known = cachedState.load(std::memory_order_acquire)) return known;
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application) return nullptr;
  auto* state = reinterpret_cast<SharedState*>(application->property(kStateProperty).value<quintptr>());
  if (state) cachedState.store(state, std::memory_order_release);
  return state;
}

SharedState& TheSharedState() {
  if (SharedState* known = FindSharedState()) return *known;
  QCoreApplication* application = QCoreApplication::instance();
  auto* state = new SharedState(application);
  application->setProperty(kStateProperty, QVariant::fromValue(reinterpret_cast<quintptr>(state)));
  cachedState.store(state, std::memory_order_release);
  return *state;
}

}  // namespace platform::ui
