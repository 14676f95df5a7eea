#pragma once
// Adds a new range from an IN and an OUT frame.

#include "JovFilePlayer/services/marks/CInOutCommand.h"

class CCommandAddInOut final : public CInOutCommand {
 public:
  CCommandAddInOut(const INOUT_MANAGER_PTR& model, INT track, INT in, INT out);

  HRESULT Do() override;
  // Also deletes the thumbnails of the range's IN and OUT frames.
  HRESULT Undo() override;

  const IN_OUT_W_IMAGE_INFO_PTR& Range() const { return range_; }

 private:
  IN_OUT_W_IMAGE_INFO_PTR range_;
};
