// The frame's pane arithmetic: the least sizes of the top row and the
// preview column, the content column hidden by a drag and brought back by
// Recording information, its check mark, and the minimum tracking size.

#include <gtest/gtest.h>

#include "JovFilePlayer/frame/mainframe/FrameSplitterLayout.h"

namespace {

TEST(FrameSplitterLayoutTest, TopRowKeepsItsLeastHeightAndOtherwiseLeavesTheTimelineItsPreferredHeight) {
  struct Case {
    int rows, timeline, top;
  } cases[] = {{600, 150, 450}, {250, 150, 100}, {240, 150, 100}, {80, 150, 100}, {100, 0, 100}};
  for (const Case& c : cases) EXPECT_EQ(TopRowHeight(c.rows, c.timeline), c.top) << c.rows << " " << c.timeline;
}

TEST(FrameSplitterLayoutTest, PreviewColumnTakesWhatAShownContentColumnLeavesButAtLeastItsLeastWidth) {
  struct Case {
    int columns;
    ContentColumn content;
    int preview;
  } cases[] = {{1000, {true, 300}, 700},
               {1000, {false, 300}, 1000},
               {350, {true, 300}, 100},
               {1000, {true, 0}, 1000},
               {50, {false, 0}, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(PreviewColumnWidth(c.columns, c.content), c.preview) << c.columns << " " << c.content.width;
}

TEST(FrameSplitterLayoutTest, DragOfTheContentBarKeepsThePreviewColumnAndHidesANarrowContentColumn) {
  struct Case {
    int preview, content;
    int previewAfter, contentAfter;
    bool show;
    int stored;
    bool relayout;
  } cases[] = {
      {700, 300, 700, 300, true, 300, false},  // an ordinary drag shows and stores the width
      {996, 4, 996, 4, false, 0, true},        // under 5 pixels the column is hidden
      {995, 5, 995, 5, true, 5, false},        // 5 pixels still count as shown
      {40, 960, 100, 900, true, 900, false},   // the preview column keeps 100 pixels
      {30, 72, 100, 2, false, 0, true},        // and what is left may be too narrow to show
      {20, 30, 100, 0, false, 0, true},        // a frame narrower than the least preview
  };
  for (const Case& c : cases) {
    const ContentDrag drag = AfterContentDrag(c.preview, c.content);
    EXPECT_EQ(drag.previewWidth, c.previewAfter) << c.preview << " " << c.content;
    EXPECT_EQ(drag.contentWidth, c.contentAfter) << c.preview << " " << c.content;
    EXPECT_EQ(drag.column.show, c.show) << c.preview << " " << c.content;
    EXPECT_EQ(drag.column.width, c.stored) << c.preview << " " << c.content;
    EXPECT_EQ(drag.relayout, c.relayout) << c.preview << " " << c.content;
    EXPECT_EQ(ContentColumnChecked(drag.column), c.show) << c.preview << " " << c.content;
  }
}

TEST(FrameSplitterLayoutTest, RecordingInformationTogglesTheColumnAndGivesAColumnWithoutWidthTheDefault) {
  struct Case {
    ContentColumn before, after;
    bool checkedBefore;
  } cases[] = {
      {{true, 250}, {false, 250}, true},
      {{false, 250}, {true, 250}, false},
      {{true, 0}, {false, kDefaultContentWidth}, false},  // a stored width 0 is unchecked though shown
      {{false, 0}, {true, kDefaultContentWidth}, false},  // hidden by a drag, it comes back visible
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentColumnChecked(c.before), c.checkedBefore) << c.before.show << " " << c.before.width;
    const ContentColumn after = ToggledContentColumn(c.before);
    EXPECT_EQ(after.show, c.after.show) << c.before.show << " " << c.before.width;
    EXPECT_EQ(after.width, c.after.width) << c.before.show << " " << c.before.width;
  }
  EXPECT_EQ(PreviewColumnWidth(1000, ToggledContentColumn({false, 0})), 1000 - kDefaultContentWidth);
}

TEST(FrameSplitterLayoutTest, MinimumSizeScalesItsLeastWidthAndHeightAndAddsTheTimelinesPreferredHeight) {
  EXPECT_EQ(MinimumFrameSize(1.0F, 1.0F, 150), QSize(600, 270));
  EXPECT_EQ(MinimumFrameSize(1.5F, 1.25F, 200), QSize(900, 350));
  EXPECT_EQ(MinimumFrameSize(1.33F, 1.33F, 0), QSize(798, 159));
}

}  // namespace
