#pragma once
// Frames and pixels of the seek bar: the visible stretch of the timeline
// (view start, view length) over the bar's width, the zoom that keeps the
// cursor where it was on screen, the scrolling that brings a cursor outside
// the view back in, and the horizontal scroll bar's figures.

#include "platform/win/Types.h"

struct SeekBarView {
  INT64 total = 0;   // frames of the timeline
  INT64 start = 0;   // first visible frame
  INT64 length = 0;  // visible frames; 0 shows nothing
  INT width = 0;     // W: right minus left of the bar
};

// round((f - start) x W / (length - 1)); 0 for a view of fewer than 2
// frames. May lie left of 0 or right of W.
INT PixelOfFrame(const SeekBarView& view, INT64 frame);
// The frame under x, kept inside the view; -1 for a bar without width.
INT64 FrameAtPixel(const SeekBarView& view, INT x);

// The view start after a zoom to newLength that keeps the cursor's pixel
// (taken under the old view and kept inside [0, W]) as far as whole frames allow.
INT64 ZoomViewStart(const SeekBarView& oldView, INT64 cursor, INT64 newLength);

// The view start that shows the cursor: a third into the view when it lay
// left of it, two thirds when it lay right of it, kept in [0, total - length].
INT64 ScrollToCursor(const SeekBarView& view, INT64 cursor);

// The scroll bar of a view of clientWidth pixels, as the Windows scroll
// information gives it: the range spans clientWidth x total / length, the page
// is one client width.
struct SeekBarScrollInfo {
  INT64 maximum = 0;
  INT64 page = 0;
  INT64 position = 0;
};
SeekBarScrollInfo ScrollInfoOf(const SeekBarView& view, INT clientWidth);
// The view start a scroll position shows, kept in [0, total - length].
INT64 ViewStartAtScrollPosition(const SeekBarView& view, INT64 position, INT clientWidth);
