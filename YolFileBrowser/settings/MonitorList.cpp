#include "YolFileBrowser/settings/MonitorList.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

RECT RectOf(const QRect& rect) {
  // QRect::right() is left + width - 1, so the edge is computed: a screen at 0 with width 1920
  // gets right 1920, not 1919.
  return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

}  // namespace

MonitorList ScreenMonitors() {
  MonitorList monitors;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return monitors;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    monitors.push_back(MonitorArea{RectOf(screen->geometry()), RectOf(screen->availableGeometry()),
                                   screen == primary ? MONITORINFOF_PRIMARY : 0});
  }
  return monitors;
}

MonitorList CollectMonitors(const MonitorSource& source) noexcept {
  try {
    return source ? source() : MonitorList();
  } catch (...) {
    return MonitorList();
  }
}

bool LiesOnWorkArea(const MonitorList& monitors, POINT point) noexcept {
  for (const MonitorArea& monitor : monitors) {
    if (point.x >= monitor.work.left && point.x <= monitor.work.right && point.y >= monitor.work.top &&
        point.y <= monitor.work.bottom)
      return true;
  }
  return false;
}

RECT UsableWindowRect(const MonitorList& monitors, const RECT& stored, const RECT& fallback) noexcept {
  constexpr INT64 kLargestExtent = 1 << 16;
  const INT64 width = INT64{stored.right} - stored.left;
  const INT64 height = INT64{stored.bottom} - stored.top;
  const bool sized = width > 0 && height > 0 && width <= kLargestExtent && height <= kLargestExtent;
  return sized && LiesOnWorkArea(monitors, POINT{stored.left, stored.top}) ? stored : fallback;
}
