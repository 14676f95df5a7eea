/*
 * Turns a track and a frame into a command on the model. Placing, moving and splitting read the
 * track's ranges in time order, choose the range or neighbours concerned, queue the thumbnails and
 * then run the command. AddIn and MoveIn hand over to each other where the other fits, as do
 * AddOut and MoveOut. An edge drag runs from BeginEdgeDrag through UpdateEdgeDrag to EndEdgeDrag:
 * it writes into the live range while moving and runs its command only at the end.
 */
#include "JovFilePlayer/timeline/seekbar/CInOutEditor.h"

#include <algorithm>

#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"
#include "JovFilePlayer/services/marks/CCommandDivideInOut.h"
#include "JovFilePlayer/services/marks/CCommandEditInOut.h"

namespace {

// Positive, so FAILED() does not catch it; a caller has to compare the value.
constexpr HRESULT kNothingToEdit = 1;

}  // namespace

CInOutEditor::CInOutEditor(INOUT_MANAGER_PTR model, INT totalFrames, ThumbnailJobs jobs)
    : model_(std::move(model)), totalFrames_(totalFrames), jobs_(std::move(jobs)) {}

std::vector<IN_OUT_W_IMAGE_INFO_PTR> CInOutEditor::RangesInTimeOrder(INT track) {
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
  if (!model_) return ranges;
  // Held across the count and the reads so the indexes stay valid, and released on return, before
  // a command runs.
  CAutoLock held(&model_->GetLock());
  const INT count = model_->GetInOutCount(track);
  for (INT i = 0; i < count; ++i) {
    IN_OUT_W_IMAGE_INFO_PTR range;
    if (SUCCEEDED(model_->GetInOutInTimeOrder(track, i, range)) && range) ranges.push_back(std::move(range));
  }
  return ranges;
}

// Callers must have checked model_. Every success code becomes S_OK, so a 1 from the model cannot
// be taken for kNothingToEdit.
HRESULT CInOutEditor::Run(COMMAND_INOUT_PTR command) {
  const HRESULT result = model_->Execute(command);
  return FAILED(result) ? result : S_OK;
}

HRESULT CInOutEditor::AddIn(INT track, INT frame) {
  if (!CanPlace()) return kNothingToEdit;
  const auto ranges = RangesInTimeOrder(track);
  for (const auto& range : ranges) {
    if (range->in == frame) return E_FAIL;
    // Inside a range the point moves that range's IN instead of nesting a new range in it.
    if (range->in < frame && frame < range->out) return MoveIn(track, frame);
  }
  const auto next = std::find_if(ranges.begin(), ranges.end(), [&](const auto& range) { return range->in > frame; });
  // With ranges 10-20 and 50-60, an IN at 30 makes 30-50; at 70 of 100 frames it makes 70-99.
  const INT out = next == ranges.end() ? totalFrames_ - 1 : (*next)->in;
  jobs_(track, frame);
  jobs_(track, out);
  return Run(std::make_shared<CCommandAddInOut>(model_, track, frame, out));
}

HRESULT CInOutEditor::AddOut(INT track, INT frame) {
  if (!CanPlace()) return kNothingToEdit;
  const auto ranges = RangesInTimeOrder(track);
  for (const auto& range : ranges) {
    if (range->out == frame) return E_FAIL;
    if (range->in < frame && frame < range->out) return MoveOut(track, frame);
  }
  const auto previous =
      std::find_if(ranges.rbegin(), ranges.rend(), [&](const auto& range) { return range->out < frame; });
  // With the same ranges, an OUT at 40 makes 20-40, and one at 5 makes 0-5.
  const INT in = previous == ranges.rend() ? 0 : (*previous)->out;
  jobs_(track, in);
  jobs_(track, frame);
  return Run(std::make_shared<CCommandAddInOut>(model_, track, in, frame));
}

HRESULT CInOutEditor::MoveIn(INT track, INT frame) {
  if (!CanPlace()) return kNothingToEdit;
  for (const auto& range : RangesInTimeOrder(track)) {
    if (range->in == frame) return E_FAIL;
    // Skips ranges that end by the frame, so the next one is extended or shortened: with 10-20 and
    // 50-60, frame 30 turns the second into 30-60.
    if (range->out <= frame) continue;
    jobs_(track, frame);
    return Run(std::make_shared<CCommandEditInOut>(model_, track, range, frame, range->out));
  }
  // Reached only when every range ends at or before the frame, so AddIn cannot call back here.
  return AddIn(track, frame);
}

HRESULT CInOutEditor::MoveOut(INT track, INT frame) {
  if (!CanPlace()) return kNothingToEdit;
  const auto ranges = RangesInTimeOrder(track);
  // Searched from the end to find the last range that starts before the frame: with 10-20 and
  // 50-60, frame 30 turns the first into 10-30.
  for (auto at = ranges.rbegin(); at != ranges.rend(); ++at) {
    const auto& range = *at;
    if (range->out == frame) return E_FAIL;
    if (range->in >= frame) continue;
    jobs_(track, frame);
    return Run(std::make_shared<CCommandEditInOut>(model_, track, range, range->in, frame));
  }
  return AddOut(track, frame);
}

IN_OUT_W_IMAGE_INFO_PTR CInOutEditor::FindInOutAt(INT track, INT frame) {
  for (const auto& range : RangesInTimeOrder(track)) {
    // Dividing and deleting both rely on this, so both refuse a frame that lies on an edge.
    if (range->in == frame || range->out == frame) return nullptr;
    if (range->in < frame && frame < range->out) return range;
  }
  return nullptr;
}

HRESULT CInOutEditor::DivideInOut(INT track, INT frame) {
  if (!CanPlace()) return kNothingToEdit;
  const auto range = FindInOutAt(track, frame);
  if (!range) return E_FAIL;
  jobs_(track, frame);
  return Run(std::make_shared<CCommandDivideInOut>(model_, track, range, frame));
}

HRESULT CInOutEditor::DeleteInOut(INT track, INT frame) {
  if (!model_) return kNothingToEdit;
  const auto range = FindInOutAt(track, frame);
  if (!range) return E_FAIL;
  return Run(std::make_shared<CCommandDeleteInOut>(model_, track, std::vector<IN_OUT_W_IMAGE_INFO_PTR>{range}));
}

HRESULT CInOutEditor::DeleteAllInOut(INT trackCount) {
  if (!model_) return kNothingToEdit;
  for (INT track = 0; track < trackCount; ++track) {
    auto ranges = RangesInTimeOrder(track);
    if (ranges.empty()) continue;
    const HRESULT result = Run(std::make_shared<CCommandDeleteInOut>(model_, track, std::move(ranges)));
    // Tracks already handled stay deleted, each by its own command.
    if (FAILED(result)) return result;
  }
  return S_OK;
}

DRAGGING_IN_OUT_INFO_PTR CInOutEditor::BeginEdgeDrag(INT track, const IN_OUT_W_IMAGE_INFO_PTR& range) {
  auto drag = std::make_shared<DRAGGING_IN_OUT_INFO>();
  drag->track = track;
  drag->range = range;
  // The drag overwrites the range's own frames, so the old ones are kept here for the command.
  drag->in = range->in;
  drag->out = range->out;
  return drag;
}

std::optional<INT> CInOutEditor::UpdateEdgeDrag(const DRAGGING_IN_OUT_INFO& drag, bool inEdge, INT frame) {
  if (!model_) return std::nullopt;
  const auto ranges = RangesInTimeOrder(drag.track);
  // Matched by pointer, since the frames change during the drag; its place in the list gives the
  // neighbours.
  const auto at = std::find(ranges.begin(), ranges.end(), drag.range);
  if (at == ranges.end()) return std::nullopt;
  CAutoLock held(&model_->GetLock());
  if (inEdge) {
    const INT lower = at == ranges.begin() ? 0 : (*(at - 1))->out;
    // With the previous OUT at 20 and drag.out at 60, frame 15 gives 20 and frame 80 gives 59.
    INT in = std::max(lower, frame);
    if (in >= drag.out) in = drag.out - 1;
    drag.range->in = in;
    return in;
  }
  const INT upper = at + 1 == ranges.end() ? totalFrames_ - 1 : (*(at + 1))->in;
  // With drag.in at 10 and the next IN at 50, frame 5 gives 11 and frame 70 gives 50.
  const INT out = std::min(frame > drag.in ? frame : drag.in + 1, upper);
  drag.range->out = out;
  return out;
}

HRESULT CInOutEditor::EndEdgeDrag(const DRAGGING_IN_OUT_INFO& drag) {
  if (!model_) return kNothingToEdit;
  INT in = 0, out = 0;
  {
    CAutoLock held(&model_->GetLock());
    in = drag.range->in;
    out = drag.range->out;
  }
  jobs_(drag.track, in);
  jobs_(drag.track, out);
  // The range already holds the new frames, so the command is given both the old and the new pair.
  return Run(std::make_shared<CCommandEditInOut>(model_, drag.track, drag.range, drag.in, drag.out, in, out));
}
