#include "common/ui/ScaledUiFont.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cmath>

#include "platform/ui/Dpi.h"

int GetDpiScale(HWND window, float& scaleX, float& scaleY) {
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(window);
  scaleX = scale.x;
  scaleY = scale.y;
  return 0;
}

BOOL CreateScaledUIFont(HWND window, QFont& font, int points, int weight) {
  if (points <= 0) return FALSE;
  const int dpi = static_cast<int>(std::lround(platform::ui::GetDpiScale(window).y * 96.0f));
  if (dpi <= 0) return FALSE;
  // The height at the window's DPI of the size taken at 96 DPI, in whole
  // pixels as the desktop's font mapper rounds it.
  const int height = static_cast<int>(std::lround(points * 10.0 * 96 / dpi));
  const int pixels = dpi * height / 720;
  if (pixels <= 0) return FALSE;
  QFont made(QApplication::font("QMenu").family());
  made.setPixelSize(pixels);
  // 0 asks for the default weight, as it does of the desktop's font mapper.
  made.setWeight(weight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  font = made;
  return TRUE;
}
