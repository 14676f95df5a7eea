#pragma once
// DPI helpers of the browser's windows. UI thread only.

#include "platform/ui/Handle.h"

class QFont;

// The window's DPI scale (its screen's logical DPI over 96); returns 0.
int GetDpiScale(HWND window, float& scaleX, float& scaleY);

// Makes the font the menu font's face at the size in points and the weight
// (100 to 900, 0 for normal), sized in pixels so that a point size gives the same pixel
// height at every DPI: callers scale the size by GetDpiScale themselves.
BOOL CreateScaledUIFont(HWND window, QFont& font, int points, int weight);
