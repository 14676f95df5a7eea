#pragma once
// Replaces a range by a new one with other IN and OUT frames.

#include "JovFilePlayer/services/marks/CInOutCommand.h"

class CCommandEditInOut final : public CInOutCommand {
 public:
  CCommandEditInOut(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& edited, INT newIn,
                    INT newOut);
  // For a range a drag already moved in place: puts its old frames back first.
  CCommandEditInOut(const INOUT_MANAGER_PTR& model, INT track, const IN_OUT_W_IMAGE_INFO_PTR& edited, INT oldIn,
                    INT oldOut, INT newIn, INT newOut);

  // The replacement takes the edited range's list position, check mark and
  // overlay; the thumbnails of frames that changed are deleted.
  HRESULT Do() override;
  HRESULT Undo() override;

  const IN_OUT_W_IMAGE_INFO_PTR& Replacement() const { return replacement_; }

 private:
  IN_OUT_W_IMAGE_INFO_PTR replacement_;
  IN_OUT_W_IMAGE_INFO_PTR edited_;
};
