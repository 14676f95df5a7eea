/*
 * Gives widgets number-like handles and resolves them back through a table in the shared state.
 * The handle is also kept as a property on the widget, so a second request finds it without the
 * table. The widget's destruction removes the table entry, after which lookups yield null.
 */
#include "platform/ui/Handle.h"

#include <QVariant>
#include <QWidget>

#include "platform/ui/SharedState.h"

namespace platform::ui {
namespace {

constexpr char kHandleProperty[] = "platform.ui.handle";

std::uintptr_t ValueOf(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

}  // namespace

HWND HandleOf(QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant known = widget->property(kHandleProperty);
  if (known.isValid()) return reinterpret_cast<HWND>(known.value<quintptr>());

  SharedState& state = TheSharedState();
  HWND window;
  {
    // The table needs the lock because IsWindow reads it from other threads.
    std::lock_guard lock(state.handlesMutex);
    window = reinterpret_cast<HWND>(++state.lastHandle);
    state.widgets.emplace(ValueOf(window), widget);
  }
  widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(window)));
  // The lambda captures the handle, not the widget, which is already being destroyed when it runs.
  QObject::connect(widget, &QObject::destroyed, &state, [&state, window] {
    std::lock_guard lock(state.handlesMutex);
    state.widgets.erase(ValueOf(window));
  });
  return window;
}

QWidget* WidgetOf(HWND window) {
  SharedState* state = window ? FindSharedState() : nullptr;
  if (!state) return nullptr;
  // The lock covers the lookup only, so the returned pointer is for use on the UI thread, where
  // widgets are destroyed.
  std::lock_guard lock(state->handlesMutex);
  const auto found = state->widgets.find(ValueOf(window));
  return found == state->widgets.end() ? nullptr : found->second;
}

bool IsWindow(HWND window) { return WidgetOf(window) != nullptr; }

}  // namespace platform::ui
