// Mask presets on the readers of the open clip, and the mask-editing
// dialog around which annotation mode and the idle timer pause.
#include "JovFilePlayer/dialogs/mask/CDlgMaskPreset.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/services/maskpreset/MaskApplication.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"

namespace {

MASK_PRESET_PTR SelectedPreset(const CMaskPresetManager& presets) {
  const INT index = presets.GetSelectedIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= presets.Presets().size()) return nullptr;
  return presets.Presets()[static_cast<std::size_t>(index)];
}

}  // namespace

void CMainFrame::ApplyMaskPreset(INT index) {
  if (!maskPresets_) return;
  maskPresets_->SetSelectedIndex(index);
  if (!player_) return;
  INT mode = 0;
  // Fails only for a null pointer.
  (void)player_->GetMode(&mode);
  if (index == -1) {
    // The masks stay on the readers; without the flag nothing paints them.
    mode &= ~PlayerMode_DecodeFlag;
  } else {
    const MaskPresetList& presets = maskPresets_->Presets();
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size()) return;
    ApplyPresetToTracks(player_.Get(), presets[static_cast<std::size_t>(index)].get());
    mode |= PlayerMode_DecodeFlag;
  }
  // Writing the mode back redraws the current frame.
  player_->SetMode(mode);
}

void CMainFrame::KeepMaskPresetForReopen() {
  reopenMaskPreset_ = maskPresets_ ? SelectedPreset(*maskPresets_) : nullptr;
}

void CMainFrame::ReapplyKeptMaskPreset() {
  if (!reopenMaskPreset_ || !maskPresets_) return;
  const INT index = maskPresets_->IndexOf(reopenMaskPreset_.get());
  reopenMaskPreset_.reset();
  if (index >= 0) ApplyMaskPreset(index);
}

bool CMainFrame::SuspendAnnotation() {
  if (!panes_.annotation || !annotationVisible_) return false;
  annotationVisible_ = !annotationVisible_;
  panes_.annotation->SetShown(annotationVisible_);
  panes_.annotation->UpdateOverlay();
  return true;
}

void CMainFrame::ResumeAnnotation(bool suspended) {
  if (!suspended || !panes_.annotation) return;
  annotationVisible_ = !annotationVisible_;
  panes_.annotation->SetShown(annotationVisible_);
  panes_.annotation->UpdateOverlay();
}

void CMainFrame::OnMaskPresetSettings() {
  if (!maskPresets_ || !panes_.preview) return;
  StopIdleTimers();
  const bool suspended = SuspendAnnotation();
  setFocus();
  const MASK_PRESET_PTR selected = SelectedPreset(*maskPresets_);
  // A player that does not pause is edited over all the same.
  if (player_) (void)player_->PlayPause(0);
  delete maskDialog_.data();
  auto* dialog = new CDlgMaskPreset(
      settings_.Get(), log_.Get(), maskPresets_, &panes_.preview->RenderWindow(), player_.Get(),
      fileManager_ ? std::make_shared<const std::vector<std::wstring>>(fileManager_->GetChannelNames())
                   : ChannelNameList{},
      this);
  maskDialog_ = dialog;
  dialog->DoModal();
  panes_.preview->LayoutChildren();
  if (selected) ApplyMaskPreset(maskPresets_->IndexOf(selected.get()));
  ResumeAnnotation(suspended);
  delete maskDialog_.data();
  StartIdleTimer();
}
