/*
 * Edits a range by exchanging two objects rather than rewriting frames in place: Do takes the
 * edited range out of the lists and puts the replacement in, and Undo does the reverse. The
 * command owns both ranges, so the exchange can be repeated in either direction. Each exchange is
 * one OnModel step that ends with a sort and the removal of outdated thumbnails.
 */
#include "JovFilePlayer/services/marks/CCommandEditInOut.h"

#include "JovFilePlayer/services/marks/InOutThumbnail.h"

CCommandEditInOut::CCommandEditInOut(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& edited,
                                     INT newIn, INT newOut)
    : CInOutCommand(model, track), replacement_(std::make_shared<_IN_OUT_W_IMAGE_INFO>()), edited_(edited) {
  replacement_->in = newIn;
  replacement_->out = newOut;
}

CCommandEditInOut::CCommandEditInOut(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& edited,
                                     INT oldIn, INT oldOut, INT newIn, INT newOut)
    : CCommandEditInOut(model, track, edited, newIn, newOut) {
  // The range stands in the lists, where a worker may read it.
  CAutoLock held(model ? &model->GetLock() : nullptr);
  // Undo brings back this very object, so it must hold the frames from before the drag.
  edited_->in = oldIn;
  edited_->out = oldOut;
}

HRESULT CCommandEditInOut::Do() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = Remove(model, edited_);
    if (FAILED(result)) return result;
    // Valid only after Remove, which records the position in listIndex.
    replacement_->listIndex = edited_->listIndex;
    replacement_->checked = edited_->checked;
    // Given before the replacement joins the lists, where workers read it.
    replacement_->overlay = edited_->overlay;
    result = Add(model, replacement_);
    Sort(model);
    // Changing 10-50 to 10-80 leaves frame 10 alone and deletes for frame 50.
    if (edited_->in != replacement_->in) (void)DeleteInOutThumbnail(model, track_, edited_->in);
    if (edited_->out != replacement_->out) (void)DeleteInOutThumbnail(model, track_, edited_->out);
    return result;
  });
}

HRESULT CCommandEditInOut::Undo() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = Remove(model, replacement_);
    if (FAILED(result)) return result;
    result = Add(model, edited_);
    Sort(model);
    if (replacement_->in != edited_->in) (void)DeleteInOutThumbnail(model, track_, replacement_->in);
    if (replacement_->out != edited_->out) (void)DeleteInOutThumbnail(model, track_, replacement_->out);
    return result;
  });
}
