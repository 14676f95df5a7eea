#pragma once
// The DPI scale of a window: its screen's logical dots per inch over 96.

#include "platform/ui/Handle.h"

namespace platform::ui {

struct DpiScale {
  float x;
  float y;
};

// The scale of the window's screen (the primary screen for no window), or
// the services' override when one is set.
DpiScale GetDpiScale(HWND window);

}  // namespace platform::ui
