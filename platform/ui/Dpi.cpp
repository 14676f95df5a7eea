/*
 * Turns the logical DPI of a window's screen into a scale where 96 dots per inch is 1.0, so 144
 * gives 1.5.
 */
#include "platform/ui/Dpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/Services.h"

namespace platform::ui {

DpiScale GetDpiScale(HWND window) {
  if (const auto& override = CurrentServices().dpiOverride) return *override;
  const QWidget* widget = WidgetOf(window);
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  // Without a screen there is nothing to measure, so callers get the neutral scale.
  if (!screen) return DpiScale{1.0F, 1.0F};
  return DpiScale{static_cast<float>(screen->logicalDotsPerInchX() / 96.0),
                  static_cast<float>(screen->logicalDotsPerInchY() / 96.0)};
}

}  // namespace platform::ui
