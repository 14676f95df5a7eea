#pragma once
// One IN/OUT range of a track and the ranges of one track of one preset. A
// range is shared: the same object stands in both lists of its track, in
// the edit commands and with the callers that read it, and it is found by
// identity, not by its values.

#include <memory>
#include <vector>

#include "RovaImageOverlay.h"
#include "platform/win/Types.h"

class QImage;

struct _IN_OUT_W_IMAGE_INFO {
  INT in = -1;   // frame of the timeline; -1 not set
  INT out = -1;  // -1 not set
  std::shared_ptr<QImage> inThumbnail;
  std::shared_ptr<QImage> outThumbnail;
  std::shared_ptr<RovaImageOverlayParam> overlay;
  std::shared_ptr<QImage> overlayThumbnail;
  INT checked = 0;     // chosen for export in the in/out list
  INT listIndex = -1;  // position in the list order when last removed; -1 none
};
using IN_OUT_W_IMAGE_INFO_PTR = std::shared_ptr<_IN_OUT_W_IMAGE_INFO>;

struct _TRACK_INOUT {
  INT trackID = 0;  // the track's ID in the in/out file
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> listOrder;
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> timeOrder;  // by IN point
  INT sortKey = 0;                                 // 0 IN point, 1 OUT point, 2 duration; others keep the list order
  INT sortAscending = 1;                           // 0 descending
};
using TRACK_INOUT_PTR = std::shared_ptr<_TRACK_INOUT>;
