#pragma once
// The end of a program's windows. A window that runs workers (a meter's
// reader, a player's threads) stops and joins them when it closes or is
// destroyed; windows still open when the loop ends would outlive the
// message bridge their workers post through. UI thread only.

#include "platform/ui/Handle.h"

namespace platform::ui {

// Closes every top-level window as the user would, `last` after all the
// others (null: no window is kept for last).
void CloseTopLevelWindows(HWND last);

// For the end of the program, after its loop: closes every top-level window
// still there and destroys what closing left for later deletion.
void EndWindows();

}  // namespace platform::ui
