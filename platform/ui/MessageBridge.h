#pragma once
// Messages between threads and windows. PostMessage may be called from any
// thread: the message is queued for the UI thread and handed to the window's
// MessageTarget there, in the order posted; a message for a window that is
// gone by then is dropped. SendMessage calls the window at once on the UI
// thread; from another thread it waits until the UI thread has run it, so a
// worker must never send while holding a lock the UI thread takes.

#include "platform/ui/Message.h"

namespace platform::ui {

// FALSE when the handle names no live window.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the window answered; 0 when it is gone or takes no messages.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the application's loop with the exit code, after the messages already queued.
void PostQuitMessage(int exitCode);

}  // namespace platform::ui
