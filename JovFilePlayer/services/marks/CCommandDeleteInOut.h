#pragma once
// Deletes several ranges of one track as one undo step.

#include <vector>

#include "JovFilePlayer/services/marks/CInOutCommand.h"

class CCommandDeleteInOut final : public CInOutCommand {
 public:
  CCommandDeleteInOut(const INOUT_MANAGER_PTR& model, INT track, std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges);

  // In the order given, with the thumbnails of their frames; E_FAIL for none.
  HRESULT Do() override;
  // In reverse order, so that each returns to its own list position.
  HRESULT Undo() override;

 private:
  std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges_;
};
