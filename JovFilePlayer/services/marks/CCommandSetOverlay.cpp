/*
 * Changes an overlay by exchanging two ranges with equal frames. The constructor splits the state
 * the dialog left, with the new overlay on the replacement and the previous one on the edited
 * range; Do and Undo then swap the two in the lists.
 */
#include "JovFilePlayer/services/marks/CCommandSetOverlay.h"

#include <utility>

CCommandSetOverlay::CCommandSetOverlay(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& edited,
                                       std::shared_ptr<RovaImageOverlayParam> previous)
    : CInOutCommand(model, track), replacement_(std::make_shared<_IN_OUT_W_IMAGE_INFO>()), edited_(edited) {
  // The range stands in the lists, where a worker may read it.
  CAutoLock held(model ? &model->GetLock() : nullptr);
  replacement_->in = edited_->in;
  replacement_->out = edited_->out;
  // Must come before the next line, which overwrites this pointer.
  replacement_->overlay = std::move(edited_->overlay);
  edited_->overlay = std::move(previous);
}

HRESULT CCommandSetOverlay::Do() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = Remove(model, edited_);
    if (FAILED(result)) return result;
    // Remove has just recorded this position, so the replacement lands in the same place.
    replacement_->listIndex = edited_->listIndex;
    replacement_->checked = edited_->checked;
    result = Add(model, replacement_);
    Sort(model);
    return result;
  });
}

HRESULT CCommandSetOverlay::Undo() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = Remove(model, replacement_);
    if (FAILED(result)) return result;
    result = Add(model, edited_);
    Sort(model);
    return result;
  });
}
