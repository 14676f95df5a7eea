/*
 * Computes the keyword group's new place and what remains visible from the old rectangles and the
 * bar's width.
 */
#include "YolFileBrowser/panels/CClipListPanelLayout.h"

namespace {

// The right edge as the Windows rectangle has it: one past the last pixel.
int RightEdge(const QRect& rect) { return rect.x() + rect.width(); }

}  // namespace

ClipListBarLayout LayOutClipListBar(const ClipListBarRects& rects, int clientWidth, bool typeOffered, float scaleX) {
  // One shift moves all three parts, keeping their spacing: a clear button ending at 900 in a bar
  // 1000 wide gives 100.
  const int shift = clientWidth - RightEdge(rects.clearButton);
  ClipListBarLayout layout;
  layout.filterLabel = rects.filterLabel.translated(shift, 0);
  layout.filterBox = rects.filterBox.translated(shift, 0);
  layout.clearButton = rects.clearButton.translated(shift, 0);

  const int margin = static_cast<int>(8.0f * scaleX);
  const QRect& reference = typeOffered ? rects.typeList : rects.lastViewButton;
  layout.filterLabelShown = layout.filterLabel.x() - RightEdge(reference) > margin;
  if (!typeOffered) return layout;
  if (layout.filterBox.x() - RightEdge(rects.typeList) > margin) {
    layout.typeShown = true;
  } else {
    // With the type group hidden, its space is free for the label. A label 50 wide and a margin of
    // 8 need more than 58 pixels here.
    layout.filterLabelShown =
        layout.filterBox.x() - RightEdge(rects.lastViewButton) > rects.filterLabel.width() + margin;
  }
  return layout;
}
