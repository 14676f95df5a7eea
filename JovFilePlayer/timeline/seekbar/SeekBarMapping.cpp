/*
 * Spreads the length - 1 gaps between visible frames over the bar's width, so the first visible
 * frame sits on pixel 0 and the last on W. Zooming and scrolling propose a new view start and pass
 * it through one clamp that keeps the view inside the timeline. The functions hold no state and
 * leave the view they are given unchanged.
 */
#include "JovFilePlayer/timeline/seekbar/SeekBarMapping.h"

#include <algorithm>
#include <cstdlib>

namespace {

// With a view longer than the timeline, total - length is negative and the outer max gives 0.
INT64 KeepInTimeline(const SeekBarView& view, INT64 start) {
  return std::max<INT64>(0, std::min(start, view.total - view.length));
}

}  // namespace

INT PixelOfFrame(const SeekBarView& view, INT64 frame) {
  if (view.length < 2) return 0;
  const double x = static_cast<double>(frame - view.start) * view.width / static_cast<double>(view.length - 1);
  return static_cast<INT>(x + 0.5);
}

INT64 FrameAtPixel(const SeekBarView& view, INT x) {
  if (view.width == 0) return -1;
  const double offset = static_cast<double>(std::max<INT64>(view.length - 1, 0)) * x / view.width;
  const INT64 frame = view.start + static_cast<INT64>(offset + 0.5);
  return std::clamp(frame, view.start, std::max(view.start, view.start + view.length - 1));
}

INT64 ZoomViewStart(const SeekBarView& oldView, INT64 cursor, INT64 newLength) {
  const INT64 anchor = std::clamp<INT64>(PixelOfFrame(oldView, cursor), 0, oldView.width);
  SeekBarView view = oldView;
  view.length = newLength;
  if (view.width == 0) return KeepInTimeline(view, cursor);
  // Puts the cursor the same share of the way into the new view: cursor 50 at pixel 50 of 100 with
  // newLength 51 gives 50 - 50 * 50 / 100 = 25.
  view.start = KeepInTimeline(view, cursor - (newLength - 1) * anchor / view.width);
  auto error = [&](INT64 start) {
    SeekBarView at = view;
    at.start = start;
    return std::llabs(PixelOfFrame(at, cursor) - anchor);
  };
  const INT64 last = std::max<INT64>(0, view.total - newLength);
  // Whole frames rarely land on the pixel: step towards it while that helps.
  const INT64 step = PixelOfFrame(view, cursor) < anchor ? -1 : 1;
  // Only a strictly smaller error moves the start, so the loop ends and cannot swing between two
  // equal starts.
  while (view.start + step >= 0 && view.start + step <= last && error(view.start + step) < error(view.start))
    view.start += step;
  return view.start;
}

INT64 ScrollToCursor(const SeekBarView& view, INT64 cursor) {
  const INT64 third = view.length / 3;
  INT64 start = view.start;
  if (cursor < view.start)
    start = std::max<INT64>(0, cursor - third);
  else if (cursor > view.start + view.length)
    start = std::max<INT64>(0, cursor - 2 * third);
  return KeepInTimeline(view, start);
}

SeekBarScrollInfo ScrollInfoOf(const SeekBarView& view, INT clientWidth) {
  if (view.length <= 0) return {};
  // 500 pixels showing 250 of 1000 frames give a maximum of 2000; position 1000 maps back to frame
  // 500.
  return SeekBarScrollInfo{clientWidth * view.total / view.length, clientWidth, clientWidth * view.start / view.length};
}

INT64 ViewStartAtScrollPosition(const SeekBarView& view, INT64 position, INT clientWidth) {
  if (clientWidth <= 0) return KeepInTimeline(view, view.start);
  return KeepInTimeline(view, view.length * position / clientWidth);
}
