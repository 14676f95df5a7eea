#pragma once
// Where the list bar's keyword group goes when the bar changes width: the
// "Filter :" label, the filter box and the clear button stay right-aligned
// at the bar's right edge; as the group closes in on the controls at its
// left, the "Type :" group is hidden first, then the "Filter :" label.
// Plain arithmetic, no widgets.

#include <QRect>

struct ClipListBarRects {
  QRect filterLabel;
  QRect filterBox;
  QRect clearButton;
  QRect typeList;
  // The rightmost view button.
  QRect lastViewButton;
};

struct ClipListBarLayout {
  QRect filterLabel;
  QRect filterBox;
  QRect clearButton;
  bool filterLabelShown = false;
  // The "Type :" label and the clip-type list.
  bool typeShown = false;
};

// typeOffered: the product offers the clip-type choice. scaleX: the
// horizontal DPI scale of the 8-pixel margin.
ClipListBarLayout LayOutClipListBar(const ClipListBarRects& rects, int clientWidth, bool typeOffered, float scaleX);
