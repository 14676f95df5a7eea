#pragma once
// Where the frame sends a mouse-wheel turn: over the preview (the preview
// window itself or anything inside its render window) Ctrl zooms the render
// window and a plain turn seeks in the timeline; over any other window the
// window under the cursor takes it; over no window it goes nowhere.

class QWidget;

enum class WheelTarget { None, UnderCursor, RenderWindow, Timeline };

WheelTarget RouteWheel(const QWidget* underCursor, const QWidget* preview, const QWidget* render, bool control);
