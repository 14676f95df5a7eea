#pragma once
// The pane arithmetic of the frame's two splitters, apart from the widgets:
// the top row over the timeline, the preview column beside the content
// column, what a drag of the content column's bar leaves, the Recording
// information toggle and the frame's minimum tracking size.

#include <QSize>

// Neither the top row nor the preview column is made smaller than this.
inline constexpr int kLeastPaneSize = 100;
// A content column narrower than this counts as hidden.
inline constexpr int kLeastContentWidth = 5;
// The width a hidden content column without a stored width is shown at.
inline constexpr int kDefaultContentWidth = 300;

// The content column as the settings keep it.
struct ContentColumn {
  bool show = false;
  int width = 0;
};

// The top row's height out of both rows' height.
int TopRowHeight(int rowsHeight, int timelinePreferredHeight);

// The preview column's width out of both columns' width.
int PreviewColumnWidth(int columnsWidth, const ContentColumn& content);

// What a drag of the content column's bar to previewWidth and contentWidth
// leaves: the pane sizes to set, the stored column, and whether the layout
// must be recomputed because the column was hidden.
struct ContentDrag {
  int previewWidth = 0;
  int contentWidth = 0;
  ContentColumn column;
  bool relayout = false;
};
ContentDrag AfterContentDrag(int previewWidth, int contentWidth);

// The column after the Recording information command.
ContentColumn ToggledContentColumn(const ContentColumn& content);

// The command's check mark: a shown column with a width.
bool ContentColumnChecked(const ContentColumn& content);

// The frame's minimum tracking size at the DPI scale.
QSize MinimumFrameSize(float scaleX, float scaleY, int timelinePreferredHeight);
