#pragma once
// The application's main window as every library of the process sees it:
// the window that hears of changes made in other windows (the player's frame
// while the player runs). UI thread only.

#include "platform/ui/Handle.h"

namespace platform::ui {

// Null forgets the main window.
void SetMainWindow(HWND window);
// Null when none is set or it is gone.
HWND MainWindow();

}  // namespace platform::ui
