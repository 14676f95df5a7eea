#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"

#include <utility>

#include "JovFilePlayer/services/marks/InOutThumbnail.h"

CCommandDeleteInOut::CCommandDeleteInOut(const INOUT_MANAGER_PTR& model, INT track,
                                         std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges)
    : CInOutCommand(model, track), ranges_(std::move(ranges)) {}

HRESULT CCommandDeleteInOut::Do() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = E_FAIL;
    for (const auto& range : ranges_) {
      result = Remove(model, range);
      if (SUCCEEDED(result)) Sort(model);
      (void)DeleteInOutThumbnail(model, track_, range->in);
      (void)DeleteInOutThumbnail(model, track_, range->out);
    }
    return result;
  });
}

HRESULT CCommandDeleteInOut::Undo() {
  return OnModel([this](CInOutManager& model) {
    HRESULT result = E_FAIL;
    for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
      result = Add(model, *range);
      if (SUCCEEDED(result)) Sort(model);
    }
    return result;
  });
}
