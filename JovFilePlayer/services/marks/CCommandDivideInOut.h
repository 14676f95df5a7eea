#pragma once
// Splits a range at a frame into two ranges that meet there.

#include "JovFilePlayer/services/marks/CInOutCommand.h"

class CCommandDivideInOut final : public CInOutCommand {
 public:
  CCommandDivideInOut(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& range, INT frame);

  // Both parts take the range's list position, check mark and overlay.
  HRESULT Do() override;
  // Also deletes the thumbnail of the split frame.
  HRESULT Undo() override;

  const IN_OUT_W_IMAGE_INFO_PTR& First() const { return first_; }
  const IN_OUT_W_IMAGE_INFO_PTR& Second() const { return second_; }

 private:
  IN_OUT_W_IMAGE_INFO_PTR range_;
  IN_OUT_W_IMAGE_INFO_PTR first_;
  IN_OUT_W_IMAGE_INFO_PTR second_;
};
