#pragma once
// Window timers by id: each tick reaches the window's MessageTarget as
// WM_TIMER with the id in wParam. Setting an id that runs restarts it with the
// new period; a window's timers end with it. UI thread only.

#include "platform/ui/Message.h"

namespace platform::ui {

// The id, or 0 when the handle names no live window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs);

// FALSE when the window has no timer with that id.
BOOL KillTimer(HWND window, UINT_PTR id);

}  // namespace platform::ui
