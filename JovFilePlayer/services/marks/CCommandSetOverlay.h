#pragma once
// Gives a range another still-image overlay: the overlay dialog has already
// set the new overlay on the range, which this command moves to a
// replacement range while the range itself gets its old overlay back.

#include "JovFilePlayer/services/marks/CInOutCommand.h"

class CCommandSetOverlay final : public CInOutCommand {
 public:
  // previous is the overlay the range had before the dialog (null for none).
  CCommandSetOverlay(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& edited,
                     std::shared_ptr<RovaImageOverlayParam> previous);

  HRESULT Do() override;
  HRESULT Undo() override;

  const IN_OUT_W_IMAGE_INFO_PTR& Replacement() const { return replacement_; }

 private:
  IN_OUT_W_IMAGE_INFO_PTR replacement_;
  IN_OUT_W_IMAGE_INFO_PTR edited_;
};
