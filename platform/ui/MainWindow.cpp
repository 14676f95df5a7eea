/*
 * Keeps the main window's handle in the shared state and checks on reading that its widget still
 * lives.
 */
#include "platform/ui/MainWindow.h"

#include "platform/ui/SharedState.h"

namespace platform::ui {

void SetMainWindow(HWND window) { TheSharedState().mainWindow = window; }

HWND MainWindow() {
  const HWND window = TheSharedState().mainWindow;
  return IsWindow(window) ? window : nullptr;
}

}  // namespace platform::ui
