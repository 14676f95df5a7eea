#pragma once
// The seek bar's edits of the in/out ranges of one track of the current
// preset: placing an IN or OUT point at a frame (a new range up to the next
// range or from the previous one), moving the nearest edge to it, splitting
// and removing the range around it, and dragging an edge between its
// neighbours. Every change is one undoable command run through the model;
// the frames whose thumbnails the in/out list needs are handed to the
// thumbnail queue.
//
// Threads: UI thread only; the model's lock is taken where ranges are read
// or a dragged edge is written in place.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "JovFilePlayer/services/marks/CInOutManager.h"

// The edge drag under way: the range and its frames before the drag.
struct DRAGGING_IN_OUT_INFO {
  INT track = -1;
  IN_OUT_W_IMAGE_INFO_PTR range;
  INT in = -1;
  INT out = -1;
};
using DRAGGING_IN_OUT_INFO_PTR = std::shared_ptr<DRAGGING_IN_OUT_INFO>;

class CInOutEditor {
 public:
  // Called with (track, frame) for each thumbnail to make.
  using ThumbnailJobs = std::function<void(INT, INT)>;

  CInOutEditor(INOUT_MANAGER_PTR model, INT totalFrames, ThumbnailJobs jobs);

  // 0 done, E_FAIL refused (nothing changed), 1 without a model or, for
  // these six, without frames.
  [[nodiscard]] HRESULT AddIn(INT track, INT frame);
  [[nodiscard]] HRESULT AddOut(INT track, INT frame);
  [[nodiscard]] HRESULT MoveIn(INT track, INT frame);
  [[nodiscard]] HRESULT MoveOut(INT track, INT frame);
  [[nodiscard]] HRESULT DivideInOut(INT track, INT frame);
  [[nodiscard]] HRESULT DeleteInOut(INT track, INT frame);
  // One command per track that has ranges.
  [[nodiscard]] HRESULT DeleteAllInOut(INT trackCount);
  // The first range with IN < frame < OUT; none when a range has the frame
  // as its IN or OUT before one holds it.
  IN_OUT_W_IMAGE_INFO_PTR FindInOutAt(INT track, INT frame);

  DRAGGING_IN_OUT_INFO_PTR BeginEdgeDrag(INT track, const IN_OUT_W_IMAGE_INFO_PTR& range);
  // Moves the dragged edge to frame, kept off its neighbours and its other
  // edge; the new IN or OUT, none when the range left its track.
  std::optional<INT> UpdateEdgeDrag(const DRAGGING_IN_OUT_INFO& drag, bool inEdge, INT frame);
  // Records the drag as one edit, also when nothing moved.
  [[nodiscard]] HRESULT EndEdgeDrag(const DRAGGING_IN_OUT_INFO& drag);

  std::vector<IN_OUT_W_IMAGE_INFO_PTR> RangesInTimeOrder(INT track);

 private:
  [[nodiscard]] HRESULT Run(COMMAND_INOUT_PTR command);
  bool CanPlace() const { return model_ && totalFrames_ != 0; }

  INOUT_MANAGER_PTR model_;
  INT totalFrames_;
  ThumbnailJobs jobs_;
};
