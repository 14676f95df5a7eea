#pragma once
// The message that tells the player's main window that in/out ranges changed.

#include "platform/win/Types.h"

// wParam 1 an edit (every Do, Undo and Redo), 0 the ranges replaced or
// another preset chosen; lParam 0. Always posted, never sent.
constexpr UINT WM_INOUT_CHANGED = 0x9006;

// Posts it to the application's main window; nothing when none is set.
void PostInOutChanged(WPARAM edited);
