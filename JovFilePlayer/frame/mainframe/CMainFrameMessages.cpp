// The frame's messages: the commands the panes send on, the private messages
// it handles itself, what it passes on to the timeline and content windows,
// and the engine's notifications, which arrive on the engine's threads and
// only post.
#include "JovFilePlayer/content/inouttab/CTabInOut.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr INT kLayoutEqualSplit = 0x10000000;
constexpr INT kFeatureStillImageOverlay = 16;

// The layout that follows a newly selected track: each family of layouts
// (picture-in-picture 0 to 3, main preview 16 to 19, selected only 32 to
// 35) keeps its family; the equal split stays.
INT LayoutForTrack(INT layout, INT track) {
  // Tested by itself, as this value lies outside the three families.
  if (layout == kLayoutEqualSplit) return layout;
  // Keeps the family's base and replaces the offset: layout 17 with track 2 gives 16 + 2 = 18, and
  // layout 33 with track 0 gives 32. A negative track gives no usable layout; OnTrackSelected
  // discards that result.
  for (const INT family : {0, 16, 32})
    if (layout >= family && layout <= family + 3) return family + track;
  return layout;
}

}  // namespace

// A case that breaks still goes on to OnFrameMessage below, so a message can be handled in both
// places; a case that returns ends here.
LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // The commands the panes send on (the preview's menu and button, the
      // full-screen window's menu), under the menu's update rules.
      const auto id = static_cast<UINT>(wParam & 0xFFFF);
      // The state starts out enabled. A command for which OnUpdateCommand returns false runs
      // anyway, while one it marks as disabled is dropped without notice.
      platform::ui::CommandState state{true, false};
      if (!OnUpdateCommand(id, state) || state.enabled) OnCommand(id);
      return 0;
    }
    case WM_OPEN_COMMAND_LINE:
      OnOpenCommandLine();
      break;
    case WM_DROPFILES:
      // The path list is only read during this call and is not freed here; a null pointer is
      // ignored.
      if (wParam) OnDropFiles(reinterpret_cast<const DropFileList*>(wParam)->paths);
      break;
    case WM_RECALC_LAYOUT:
      layout_.OnRecalcLayout();
      break;
    case WM_CONTENT_SPLITTER_MOVED:
      layout_.OnContentSplitterMoved();
      break;
    case WM_PLACE_SPEED_OSD:
      layout_.PlaceSpeedOsd(static_cast<INT>(wParam));
      break;
    case WM_PLACE_REC_OSD:
      layout_.PlaceRecOsd(static_cast<INT>(wParam));
      break;
    case WM_PLACE_ANNOTATION:
      annotationPlacement_.Request();
      break;
    case WM_TOGGLE_FULL_SCREEN:
      OnToggleFullScreen();
      break;
    case WM_POPUP_ALT_F4_PUSHED:
      OnPopupAltF4();
      break;
    case WM_PLAYER_REACHED_END:
      OnPlayerReachedEnd();
      break;
    case WM_PLAYER_READ_FAILED:
      OnPlayerReadFailed(static_cast<INT>(lParam));
      break;
    case WM_INOUT_CHANGED:
      // Only the overlays are rebuilt here. OnFrameMessage then passes the same message to the
      // timeline and the content window, with or without the feature.
      if (product_ && product_->IsPlayerFeatureEnabled(kFeatureStillImageOverlay)) RebuildReaderOverlays();
      break;
    case WM_SET_IMAGE_OVERLAY:
      // Returned directly, so the sender gets the result instead of the usual 0.
      return static_cast<LRESULT>(OnSetImageOverlay(static_cast<INT>(wParam), static_cast<INT>(lParam)));
    default:
      break;
  }
  OnFrameMessage(message, wParam, lParam);
  return 0;
}

// Must not touch widgets, which belong to the GUI thread, so it reads the two window handles
// through load() and posts. The context has to be the CMainFrame itself; null is ignored.
void CMainFrame::PlayerNotifyProc(UINT code, INT64 value, void* context) {
  auto* frame = static_cast<CMainFrame*>(context);
  if (!frame) return;
  const HWND self = frame->notifyFrame_.load();
  const HWND timeline = frame->notifyTimeline_.load();
  // A window that is gone by delivery drops its message.
  if (code == PlayerNotify_EndReached) platform::ui::PostMessage(self, WM_PLAYER_REACHED_END, 0, 0);
  if (code == PlayerNotify_ReadFailed)
    platform::ui::PostMessage(self, WM_PLAYER_READ_FAILED, 0, static_cast<LPARAM>(value));
  if (code == PlayerNotify_Paused) {
    if (timeline) platform::ui::PostMessage(timeline, WM_PLAYER_PAUSED, 0, 0);
    // The 0 in wParam reaches PlaceSpeedOsd as the value to show, so a pause resets the speed
    // display.
    platform::ui::PostMessage(self, WM_PLACE_SPEED_OSD, 0, 0);
  }
  if (code == PlayerNotify_PositionChanged && timeline) platform::ui::PostMessage(timeline, WM_PLAYER_SEEK_DONE, 0, 0);
  // Sent for every code, after the more specific message if there is one.
  if (timeline) platform::ui::PostMessage(timeline, WM_PLAYER_NOTIFIED, 0, 0);
}

bool CMainFrame::OnFrameMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      close();
      return true;
    case WM_TIMER:
      // Ticks of other timers are taken as handled and do nothing.
      if (wParam == kIdleTimerId) OnIdleLogoutCheck();
      return true;
    case WM_INOUT_THUMBNAIL_DONE:
      // Goes to the content window alone. Posting WM_INOUT_CHANGED to the frame instead would also
      // rebuild the overlays and notify the timeline.
      PostToContent(WM_INOUT_CHANGED, 0, 0);
      return true;
    case WM_INOUT_CHANGED:
    case WM_MARKER_LIST_CHANGED:
      // The timeline learns only that something changed; the content window also gets the original
      // wParam.
      PostToTimeline(message, 0, 0);
      PostToContent(message, wParam, 0);
      return true;
    case WM_SETTINGS_CHANGED:
      OnSettingsChanged();
      return true;
    case WM_JUMP_TO_FRAME:
    case WM_JUMP_TO_SECTION:
      // Moves the focus out of the content lists, where FocusBypassesAccelerators would leave the
      // arrow keys to the list instead of the frame's shortcuts.
      if (panes_.timeline) panes_.timeline->setFocus(Qt::OtherFocusReason);
      PostToTimeline(message, wParam, 0);
      return true;
    case WM_PREVIEW_TRACK_SELECTED:
      OnTrackSelected(false);
      return true;
    case WM_TIMELINE_TRACK_SELECTED:
      OnTrackSelected(true);
      return true;
    case WM_PREVIEW_MOVED:
      platform::ui::PostMessage(platform::ui::HandleOf(this), WM_PLACE_ANNOTATION, 0, 0);
      return true;
    case WM_TOGGLE_ANNOTATION:
      OnToggleAnnotation();
      return true;
    case WM_USER_ACTIVITY:
      // Counts as input for the idle logout, like the stamp in PreTranslateMessage.
      lastActivity_ = environment_.clock();
      return true;
    default:
      return false;
  }
}

// Both sources refresh the seek bar and the in/out tab, but only a selection made in the timeline
// may switch the layout.
void CMainFrame::OnTrackSelected(bool fromTimeline) {
  if (!player_) return;
  if (fromTimeline) {
    const INT track = player_->GetFirstSelectedTrack();
    const INT layout = player_->GetLayout();
    const INT wanted = LayoutForTrack(layout, track);
    // With no track selected, or with the layout already right, the player is left alone.
    if (track >= 0 && wanted != layout) player_->SetLayout(wanted);
  }
  if (panes_.timeline) panes_.timeline->SeekBar().update();
  // A missing content pane and a missing tab are both skipped here.
  if (CTabInOut* ranges = panes_.content ? panes_.content->InOutTab() : nullptr) {
    if (CInOutListCtrl* list = ranges->List()) list->SetTrack(player_->GetFirstSelectedTrack());
    ranges->UpdateTitle();
  }
}

void CMainFrame::OnToggleAnnotation() {
  if (!panes_.annotation) return;
  // Kept as 0 or 1; SuspendAnnotation and ResumeAnnotation flip the same field around the mask
  // dialog.
  annotationVisible_ = annotationVisible_ ? 0 : 1;
  panes_.annotation->SetShown(annotationVisible_);
  panes_.annotation->UpdateOverlay();
}

// A receiver set in the environment takes precedence over the pane and gets the message even when
// there is no pane. With neither, the message is dropped.
void CMainFrame::PostToTimeline(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND receiver = environment_.receivers.timeline;
  if (receiver || panes_.timeline)
    platform::ui::PostMessage(receiver ? receiver : platform::ui::HandleOf(panes_.timeline), message, wParam, lParam);
}

// Chooses its target in the same way as PostToTimeline, with the content receiver and pane.
void CMainFrame::PostToContent(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND receiver = environment_.receivers.content;
  if (receiver || panes_.content)
    platform::ui::PostMessage(receiver ? receiver : platform::ui::HandleOf(panes_.content), message, wParam, lParam);
}
