#include "JovFilePlayer/services/marks/CCommandDivideInOut.h"

#include "JovFilePlayer/services/marks/InOutThumbnail.h"

CCommandDivideInOut::CCommandDivideInOut(const INOUT_MANAGER_PTR& model, INT track,
                                         const IN_OUT_W_IMAGE_INFO_PTR& range, INT frame)
    : CInOutCommand(model, track),
      range_(range),
      first_(std::make_shared<_IN_OUT_W_IMAGE_INFO>()),
      second_(std::make_shared<_IN_OUT_W_IMAGE_INFO>()) {
  first_->in = range_->in;
  first_->out = frame;
  second_->in = frame;
  second_->out = range_->out;
}

HRESULT CCommandDivideInOut::Do() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = Remove(model, range_);
    if (FAILED(result)) return result;
    first_->listIndex = range_->listIndex;
    second_->listIndex = range_->listIndex + 1;
    for (const auto& part : {first_, second_}) {
      part->checked = range_->checked;
      part->overlay = range_->overlay;
    }
    Add(model, first_);
    result = Add(model, second_);
    Sort(model);
    return result;
  });
}

HRESULT CCommandDivideInOut::Undo() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = Add(model, range_);
    if (FAILED(result)) return result;
    Remove(model, first_);
    result = Remove(model, second_);
    Sort(model);
    (void)DeleteInOutThumbnail(model, track_, first_->out);
    return result;
  });
}
