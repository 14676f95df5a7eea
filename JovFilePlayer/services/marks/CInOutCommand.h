#pragma once
// What every in/out edit command shares: a weak hold on the model, so that a
// command left in the history does not keep a closed content alive, the
// track it edits and the preset that was current when it was made, on which
// it does, undoes and redoes its edit whatever preset is shown by then.

#include <memory>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/marks/ICommandInOut.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"

class CInOutCommand : public ICommandInOut {
 public:
  HRESULT Redo() override { return Do(); }

 protected:
  CInOutCommand(const INOUT_MANAGER_PTR& model, INT track)
      : model_(model), track_(track), preset_(model ? model->GetCurrentPreset() : 0) {}

  // Runs step on the model and tells the main window of the edit, also when
  // the step failed; E_FAIL, with nothing posted, when the model is gone.
  // The model's lock is held for the whole step, so that a worker never
  // reads a half-made edit (a range removed but its replacement not yet
  // added, or a time order not yet sorted).
  template <typename Step>
  [[nodiscard]] HRESULT OnModel(Step step) {
    const INOUT_MANAGER_PTR model = model_.lock();
    if (!model) return E_FAIL;
    HRESULT result;
    {
      CAutoLock held(&model->GetLock());
      result = step(*model);
    }
    PostInOutChanged(1);
    return result;
  }

  HRESULT Add(CInOutManager& model, const IN_OUT_W_IMAGE_INFO_PTR& range) const {
    return model.AddInOut(preset_, track_, range);
  }
  HRESULT Remove(CInOutManager& model, const IN_OUT_W_IMAGE_INFO_PTR& range) const {
    return model.RemoveInOut(preset_, track_, range);
  }
  // An unknown track has nothing to sort.
  void Sort(CInOutManager& model) const { (void)model.SortTrack(preset_, track_); }

  std::weak_ptr<CInOutManager> model_;
  INT track_;
  INT preset_;
};
