/*
 * Computes pane sizes from the passed numbers alone and keeps no state. The lower limit wins over
 * the space there is, so a result can exceed the given total and callers must clamp the remainder.
 */
#include "JovFilePlayer/frame/mainframe/FrameSplitterLayout.h"

#include <algorithm>

namespace {

constexpr int kLeastFrameWidth = 600;
constexpr int kLeastFrameHeight = 120;

}  // namespace

int TopRowHeight(int rowsHeight, int timelinePreferredHeight) {
  return std::max(rowsHeight - timelinePreferredHeight, kLeastPaneSize);
}

int PreviewColumnWidth(int columnsWidth, const ContentColumn& content) {
  return std::max(columnsWidth - (content.show ? content.width : 0), kLeastPaneSize);
}

ContentDrag AfterContentDrag(int previewWidth, int contentWidth) {
  ContentDrag drag{previewWidth, contentWidth, ContentColumn{true, contentWidth}, false};
  if (drag.previewWidth < kLeastPaneSize) {
    // A drag to 60 and 340 becomes 100 and 300: the 40 the preview lacks comes out of the content
    // column.
    drag.contentWidth = std::max(previewWidth + contentWidth - kLeastPaneSize, 0);
    drag.previewWidth = kLeastPaneSize;
  }
  drag.column.width = drag.contentWidth;
  if (drag.contentWidth < kLeastContentWidth) {
    // The width is dropped too, so a later toggle brings the column back at the default width and
    // not as a sliver.
    drag.column = ContentColumn{false, 0};
    drag.relayout = true;
  }
  return drag;
}

ContentColumn ToggledContentColumn(const ContentColumn& content) {
  // A column without a width would come back invisible, so it gets the
  // default one whichever way it is toggled.
  return ContentColumn{!content.show, content.width == 0 ? kDefaultContentWidth : content.width};
}

bool ContentColumnChecked(const ContentColumn& content) { return content.show && content.width != 0; }

QSize MinimumFrameSize(float scaleX, float scaleY, int timelinePreferredHeight) {
  return QSize(static_cast<int>(kLeastFrameWidth * scaleX),
               static_cast<int>(kLeastFrameHeight * scaleY + static_cast<float>(timelinePreferredHeight)));
}
