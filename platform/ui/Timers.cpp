/*
 * Each window timer is a QTimer child of the widget, tagged with its id in a dynamic property by
 * which SetTimer and KillTimer find it again. As a child it is deleted with the widget, so no tick
 * reaches a dead window.
 */
#include "platform/ui/Timers.h"

#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace platform::ui {
namespace {

constexpr char kTimerIdProperty[] = "platform.ui.timerId";

// The shortest period a window timer runs at, as on Windows.
constexpr UINT kMinimumElapseMs = 10;

QTimer* FindTimer(QWidget& widget, UINT_PTR id) {
  for (QObject* child : widget.children()) {
    auto* timer = qobject_cast<QTimer*>(child);
    if (timer && timer->property(kTimerIdProperty) == QVariant::fromValue(static_cast<quintptr>(id))) return timer;
  }
  return nullptr;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs) {
  QWidget* widget = WidgetOf(window);
  if (!widget) return 0;

  QTimer* timer = FindTimer(*widget, id);
  if (!timer) {
    timer = new QTimer(widget);
    timer->setProperty(kTimerIdProperty, QVariant::fromValue(static_cast<quintptr>(id)));
    // Connected only on creation: connecting again on a restart would deliver each tick twice.
    QObject::connect(timer, &QTimer::timeout, widget, [widget, id] {
      if (auto* target = dynamic_cast<MessageTarget*>(widget)) target->OnMessage(WM_TIMER, id, 0);
    });
  }
  // Starting a running QTimer restarts it; a period of 0 or 5 becomes 10 ms.
  timer->start(static_cast<int>(std::max(elapseMs, kMinimumElapseMs)));
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  QWidget* widget = WidgetOf(window);
  QTimer* timer = widget ? FindTimer(*widget, id) : nullptr;
  if (!timer) return FALSE;
  delete timer;
  return TRUE;
}

}  // namespace platform::ui
