#include "JovFilePlayer/services/marks/CCommandAddInOut.h"

#include "JovFilePlayer/services/marks/InOutThumbnail.h"

CCommandAddInOut::CCommandAddInOut(const INOUT_MANAGER_PTR& model, INT track, INT in, INT out)
    : CInOutCommand(model, track), range_(std::make_shared<_IN_OUT_W_IMAGE_INFO>()) {
  range_->in = in;
  range_->out = out;
}

HRESULT CCommandAddInOut::Do() {
  return OnModel([this](CInOutManager& model) {
    const HRESULT result = Add(model, range_);
    if (SUCCEEDED(result)) Sort(model);
    return result;
  });
}

HRESULT CCommandAddInOut::Undo() {
  return OnModel([this](CInOutManager& model) {
    const HRESULT result = Remove(model, range_);
    if (SUCCEEDED(result)) {
      Sort(model);
      (void)DeleteInOutThumbnail(model, track_, range_->in);
      (void)DeleteInOutThumbnail(model, track_, range_->out);
    }
    return result;
  });
}
