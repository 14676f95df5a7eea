// The list bar's keyword group on resize, as plain arithmetic: it stays
// right-aligned, and as it closes in on the controls at its left the
// "Filter :" label and the "Type :" group are hidden by their rules.

#include <gtest/gtest.h>

#include "YolFileBrowser/panels/CClipListPanelLayout.h"

namespace {

// The label 600..650, the box 660..810 and the clear button 815..835; the
// type list ends at 550 and the last view button at 420.
const ClipListBarRects kRects{QRect(600, 8, 50, 13), QRect(660, 5, 150, 20), QRect(815, 5, 20, 20),
                              QRect(450, 6, 100, 20), QRect(400, 5, 20, 20)};

}  // namespace

TEST(ClipListPanelLayout, TheFilterGroupStaysAtTheRightEdge) {
  for (int width : {835, 1200, 500}) {
    const ClipListBarLayout layout = LayOutClipListBar(kRects, width, true, 1.0f);
    const int shift = width - 835;
    EXPECT_EQ(layout.clearButton, kRects.clearButton.translated(shift, 0)) << width;
    EXPECT_EQ(layout.clearButton.x() + layout.clearButton.width(), width);
    EXPECT_EQ(layout.filterBox, kRects.filterBox.translated(shift, 0)) << width;
    EXPECT_EQ(layout.filterLabel, kRects.filterLabel.translated(shift, 0)) << width;
  }
}

TEST(ClipListPanelLayout, NarrowingHidesByTheGroupsRules) {
  const struct {
    const char* name;
    int width;
    bool typeOffered;
    float scale;
    bool label;
    bool type;
  } cases[] = {
      {"room for all", 835, true, 1.0f, true, true},
      {"label reaches the type list", 760, true, 1.0f, false, true},
      {"box reaches the type list: type goes, label fits beside the view buttons", 700, true, 1.0f, true, false},
      {"no room for the label either", 600, true, 1.0f, false, false},
      {"box 12 right of the type list: more than the margin of 8", 737, true, 1.0f, false, true},
      {"box 12 right of the type list: less than the margin of 16 at 200 %", 737, true, 2.0f, true, false},
      {"type not offered: the label is measured from the view buttons", 835, false, 1.0f, true, false},
      {"type not offered, label over the view buttons", 640, false, 1.0f, false, false},
  };
  for (const auto& c : cases) {
    const ClipListBarLayout layout = LayOutClipListBar(kRects, c.width, c.typeOffered, c.scale);
    EXPECT_EQ(layout.filterLabelShown, c.label) << c.name;
    EXPECT_EQ(layout.typeShown, c.type) << c.name;
  }
}
