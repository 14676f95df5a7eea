// The Player options sheet and what its OK changes: the panes, the player's
// pause-on-seek mode and per-track picture settings, the accelerators and
// the layout.
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/frame/mainframe/TrackPictureSettings.h"
#include "JovFilePlayer/options/sheet/PlayerOptionsSheet.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

void CMainFrame::OnPlayerOptions() {
  StopIdleTimers();
  std::vector<platform::ComPtr<IJovKBAccelerator>> accelerators;
  if (accelerator_) accelerators.push_back(accelerator_);
  platform::ComPtr<IJovKBAccelerator> still;
  if (stillFrame_ && SUCCEEDED(stillFrame_->GetKBAccelerator(still.ReleaseAndGetAddressOf())) && still)
    accelerators.push_back(still);
  if (ShowPlayerOptionsSheet(platform::ui::HandleOf(this), product_.Get(), settings_.Get(), log_.Get(), accelerators,
                             server_.Get(), exporters_) == IDOK)
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_SETTINGS_CHANGED, 0, 0);
  StartIdleTimer();
}

void CMainFrame::OnSettingsChanged() {
  if (panes_.content) panes_.content->RefreshTabs();
  if (panes_.timeline) panes_.timeline->OnRefreshContent();
  if (player_ && settings_) {
    INT mode = 0;
    if (SUCCEEDED(player_->GetMode(&mode)))
      player_->SetMode(ModeWithPauseOnSeek(mode, settings_->GetPauseAfterSeek() != 0));
    if (auto preview = platform::QueryAs<IRovaPlayerPreviewControl>(player_.Get()))
      ApplyTrackPictureSettings(*preview, settings_->GetDeinterlaceType(), settings_->GetPauseFieldType());
  }
  RebuildAcceleratorTable();
  if (stillFrame_) stillFrame_->ResetAcceleratorTable();
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_RECALC_LAYOUT, 0, 0);
}
