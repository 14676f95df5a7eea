// The growing-file refresh: the open files, some of them still being
// recorded, are closed and opened again so that the timeline grows, with
// the cursor, the zoom and the chosen mask preset as the user left them.
#include <algorithm>

#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/header/CTimeLineHeader.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"

namespace {

INT TotalFrames(IRovaTimeLineFilePlayer* player) {
  INT total = 0;
  if (!player || FAILED(player->GetTotalFrameCount(&total))) return 0;
  return total;
}

}  // namespace

void CMainFrame::OnRefresh() {
  log_.Info(L"refresh called");
  if (!product_ || !product_->IsPlayerFeatureEnabled(kPlayerFeatureRecordingCheck) || openPaths_.empty()) return;
  const std::vector<std::wstring> paths = openPaths_;
  std::wstring password = openPassword_;
  INT cursor = -1;
  INT zoom = -1;
  if (panes_.timeline) {
    cursor = static_cast<INT>(panes_.timeline->SeekBar().GetCursor());
    zoom = panes_.timeline->Header().ZoomSlider().sliderPosition();
    log_.Info(L"last cursor : %d, last zoom : %d", cursor, zoom);
  }
  KeepMaskPresetForReopen();
  CloseFiles();
  const HRESULT hr = OpenFileList(paths, password);
  std::fill(password.begin(), password.end(), L'\0');
  reopenMaskPreset_.reset();
  if (FAILED(hr)) {
    log_.Error(L"refresh failed. reopen file failed");
    return;
  }
  if (cursor == -1 || !panes_.timeline) return;
  log_.Info(L"open succeeded. set last cursor and zoom");
  // Setting the slider's position runs its action, which applies the zoom.
  panes_.timeline->Header().ZoomSlider().setSliderPosition(zoom);
  // A cursor past the new end is not sought: the player stays where it is.
  if (player_) (void)player_->SetCurrentFrame(cursor, 0);
  panes_.timeline->SeekBar().SetCursorPosition(cursor);
}

void CMainFrame::OnPlayerReachedEnd() {
  if (!product_ || !product_->IsPlayerFeatureEnabled(kPlayerFeatureRecordingCheck) || !panes_.timeline ||
      panes_.timeline->Recording() != 1 || !settings_ || !settings_->GetAutoRefreshAtReachEnd())
    return;
  const INT before = TotalFrames(player_.Get());
  OnRefresh();
  if (TotalFrames(player_.Get()) > before && panes_.timeline)
    platform::ui::PostMessage(platform::ui::HandleOf(panes_.timeline), WM_COMMAND, ID_TIMELINE_PLAY, 0);
}
