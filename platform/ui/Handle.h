#pragma once
// Window handles: an HWND names a QWidget for as long as the widget lives.
// Handles are never reused, so a handle kept past its widget's end names no
// window at all rather than a newer one. Handles are made and resolved on the
// UI thread; IsWindow may be asked from any thread.

#include "platform/win/Types.h"

class QWidget;

struct HWND__;
using HWND = HWND__*;

namespace platform::ui {

// The widget's handle, made on first use; null for a null widget.
HWND HandleOf(QWidget* widget);

// The live widget a handle names, or null once it is gone.
QWidget* WidgetOf(HWND window);

// Whether the handle still names a live widget.
bool IsWindow(HWND window);

}  // namespace platform::ui
