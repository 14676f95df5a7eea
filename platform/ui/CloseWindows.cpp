/*
 * Lists the top-level windows as guarded pointers, then closes those still alive, with the kept
 * one at the end.
 */
#include "platform/ui/CloseWindows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform::ui {

void CloseTopLevelWindows(HWND last) {
  QWidget* kept = WidgetOf(last);
  // Closing one window may destroy others.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != kept) windows.emplace_back(window);
  for (const QPointer<QWidget>& window : windows)
    if (window) window->close();
  if (kept) kept->close();
}

void EndWindows() {
  CloseTopLevelWindows(nullptr);
  // Once the loop has ended, deleteLater requests would stay queued unless they are sent here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform::ui
