// The frame's running life: the second stage, its private messages, timers,
// input activity, closing and destruction.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include "JovGuiCommon.h"
#include "YolFileBrowser/contentwnd/ContentWndMessages.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "YolFileBrowser/mainframe/DeviceChangeMonitor.h"
#include "YolFileBrowser/mainframe/StatusPaneText.h"
#include "YolFileBrowser/player/TempContentFile.h"
#include "YolFileBrowser/shellbase/BrowserShellStrings.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Timers.h"
#include "platform/win/Thread.h"

namespace {
constexpr int kTempContentFileDays = 7;
}

// Needs a content window, which the callers in OnMessage test first. Without an open document the
// list is empty.
ClipList CMainFrame::SelectedClips() const {
  const std::shared_ptr<CClipDoc> doc = contentWnd_->GetClipDoc();
  return doc ? doc->GetSelectedClips() : ClipList{};
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Messages posted before the destruction still arrive until the object goes.
  if (destroyed_) return 0;
  switch (message) {
    case WM_INIT_SECOND_STAGE:
      OnInitSecondStage();
      break;
    case WM_NO_PRESET_FOUND:
      OnNoPresetFound();
      break;
    case WM_UPDATE_PRESET_TREE:
      OnUpdatePresetTree();
      break;
    case WM_SORT_MODE_SELECT:
      OnSortModeSelect(static_cast<INT>(wParam));
      break;
    case WM_REMOVABLE_DRIVE_CHECK:
      OnRemovableDriveCheck();
      break;
    case WM_SPLITTER_MOVED:
      OnSplitterMoved();
      break;
    case WM_CLEAR_KEYWORD_FILTER:
      listBar_->ClearKeywordFilter();
      break;
    case WM_APPLY_KEYWORD_FILTER:
      listBar_->ApplyFilterText(reinterpret_cast<platform::Event*>(wParam));
      break;
    case WM_USER_ACTIVITY:
      lastActivity_ = environment_.clock();
      break;
    case WM_LOGOUT_CLOSE:
      OnLogoutClose();
      break;
    case WM_RESET_TYPE_FILTER:
      listBar_->SelectFirstType();
      settings_->SetClipTypeFilter(-1);
      break;
    case WM_FOCUS_CONTENT:
      if (contentWnd_) contentWnd_->setFocus();
      break;
    case WM_CLIP_SELECTION_CHANGED:
      if (clipPropView_ && contentWnd_) clipPropView_->ShowClipInformation(SelectedClips(), FALSE);
      break;
    case WM_CLIP_INFO_CHANGED:
      if (clipPropView_ && contentWnd_) clipPropView_->ShowClipInformation(SelectedClips(), TRUE);
      break;
    case WM_GET_CLIP_INFO_PAGE:
      if (clipPropView_ && contentWnd_ && wParam)
        // The asker gets an empty page when it cannot be made.
        (void)clipPropView_->CreateInformationStream(reinterpret_cast<std::string*>(wParam), SelectedClips());
      break;
    case WM_COMMAND:
      PostedCommand(static_cast<UINT>(wParam & 0xFFFF));
      break;
    case WM_TIMER:
      if (wParam == kFrameTimerIdleCheck) OnIdleCheck();
      if (wParam == kFrameTimerFreeSpace && contentWnd_) contentWnd_->UpdateDiskFreeSpaceText();
      break;
    default:
      break;
  }
  return 0;
}

// Shows and paints the window first, then starts the timers and the device watch. Work that may
// take long or open a box is posted, so it runs after this stage has returned.
void CMainFrame::OnInitSecondStage() {
  log_.Info(L"initialize 2nd session");
  if (settings_->GetMaximize()) {
    log_.Debug(L"SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0)");
    showMaximized();
  } else {
    log_.Debug(L"SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0)");
    showNormal();
  }
  log_.Debug(L"redraw window begin");
  repaint();
  log_.Debug(L"redraw window end");

  // The setting is cleared as soon as the notice is posted, so later starts do not repeat it.
  if (localStore_->GetUserCatalogInfoCount() == 0 && settings_->GetCheckNoCatalog()) {
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_NO_PRESET_FOUND, 0, 0);
    settings_->SetCheckNoCatalog(0);
  }
  StartTimers();

  log_.Debug(L"set foreground begin");
  activateWindow();
  raise();
  log_.Debug(L"set foreground end");
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_PRESET_TREE, 0, 0);
  if (environment_.watchDevices) deviceMonitor_ = DeviceChangeMonitor::Start(platform::ui::HandleOf(this));
  log_.Info(L"initialize 2nd session done");
}

void CMainFrame::OnNoPresetFound() {
  log_.Info(L"no catalog found");
  // The handle is taken before the box opens, because the box runs its own message loop and this
  // object may be gone when it returns. After that only the local copy may be used.
  const HWND frame = platform::ui::HandleOf(this);
  ShowCenteredMessageBox(frame, BrowserShellString(kStringNoPresetRegistered), BrowserShellString(kStringConfirm),
                         MB_OK | MB_ICONINFORMATION);
  // The frame may have been closed while the box was up.
  platform::ui::PostMessage(frame, WM_COMMAND, kCommandBrowserOptions, 0);
}

// Rebuilds the tree with the store and name last recorded in the settings, whereas
// OnRemovableDriveCheck passes nulls and so names no preset.
void CMainFrame::OnUpdatePresetTree() {
  log_.Info(L"update preset tree event detected");
  GUID store{};
  LPCWSTR name = nullptr;
  settings_->GetLastCatalog(&store, &name);
  catalogPanel_->UpdateCatalogTree(&store, name);
  log_.Info(L"update preset tree event session done");
}

// A posted command runs as choosing its menu item does.
void CMainFrame::PostedCommand(UINT id) {
  if (QAction* item = commands_.Find(id)) {
    item->trigger();
  } else {
    OnCommand(id);
  }
}

void CMainFrame::OnSortModeSelect(INT mode) {
  listBar_->SelectSortMode(mode);
  settings_->SetSortType(mode);
}

void CMainFrame::OnRemovableDriveCheck() {
  if (UpdateRemovableDrives()) catalogPanel_->UpdateCatalogTree(nullptr, nullptr);
}

void CMainFrame::OnLogoutClose() {
  log_.Info(L"application timeout logout message recieved");
  close();
}

// Asks for the idle check every 5 seconds and the free space text every minute. An id is recorded
// only when its timer started, and only once, so calling this again leaves no duplicates for
// KillTimers.
void CMainFrame::StartTimers() {
  const HWND frame = platform::ui::HandleOf(this);
  for (UINT_PTR id : {UINT_PTR{kFrameTimerIdleCheck}, UINT_PTR{kFrameTimerFreeSpace}}) {
    if (!platform::ui::SetTimer(frame, id, id == kFrameTimerIdleCheck ? 5000 : 60000)) continue;
    if (std::find(timerIds_.begin(), timerIds_.end(), id) == timerIds_.end()) timerIds_.push_back(id);
  }
  log_.Info(L"timer renew");
}

void CMainFrame::KillTimers() {
  for (UINT_PTR id : timerIds_) platform::ui::KillTimer(platform::ui::HandleOf(this), id);
  timerIds_.clear();
}

// Watches the input for activity and steers the wheel; it never consumes a message, so the result
// is FALSE in all cases.
BOOL CMainFrame::PreTranslateMessage(MSG* message) {
  if (!message) return FALSE;
  const bool keyboard = message->message >= WM_KEYDOWN && message->message <= 0x0109;
  const bool mouse = message->message >= WM_MOUSEMOVE && message->message <= WM_MOUSEHWHEEL;
  // Windows can send WM_MOUSEMOVE without any movement, so only a changed position counts as
  // activity. The case must come first, because the mouse range below includes this message too.
  if (message->message == WM_MOUSEMOVE) {
    if (message->pt.x != lastMousePosition_.x || message->pt.y != lastMousePosition_.y) {
      lastMousePosition_ = message->pt;
      lastActivity_ = environment_.clock();
    }
  } else if (keyboard || mouse) {
    lastActivity_ = environment_.clock();
  }
  // The wheel scrolls the frame's window under the cursor, which takes the focus.
  if (message->message == WM_MOUSEWHEEL) {
    // The message's point is in screen coordinates and is mapped to the frame before the lookup.
    // Outside the frame's children nothing is found and the focus stays.
    if (QWidget* under = childAt(mapFromGlobal(QPoint(message->pt.x, message->pt.y))))
      under->setFocus(Qt::MouseFocusReason);
  }
  return FALSE;
}

BOOL CMainFrame::OnIdle(LONG count) {
  // Pass 0 refreshes the pane and the bars and returns TRUE to ask for another; pass 1 returns
  // FALSE and ends the round. The bars are tested because idle time may come before they are made
  // or after they are released.
  if (count <= 0) {
    UpdateStatusPane();
    if (listBar_) listBar_->UpdateControlStates();
    if (targetPanel_) targetPanel_->UpdateControlStates();
  }
  // The first pass is the one with work to do; later passes have none.
  return count <= 0 ? TRUE : FALSE;
}

void CMainFrame::UpdateStatusPane() {
  if (destroyed_ || !contentWnd_ || !statusPane_) return;
  const StatusPaneFacts facts{contentWnd_->GetSearchFolderWarningText(), contentWnd_->GetBackgroundTaskText(),
                              contentWnd_->GetClipCount(), contentWnd_->GetSelectedClipSizes(),
                              contentWnd_->GetDiskFreeSpaceText()};
  statusPane_->setText(QString::fromStdWString(StatusPaneText(facts)));
}

// OnClose runs while the window and its parts are still whole, OnDestroy then releases them. The
// object itself goes only through deleteLater, since this handler is still running on it.
void CMainFrame::closeEvent(QCloseEvent* event) {
  OnClose();
  event->accept();
  OnDestroy();
  deleteLater();
}

void CMainFrame::OnClose() {
  log_.Info(L"closing session start");
  if (isVisible()) {
    // normalGeometry gives the unmaximized rectangle even while the window is maximized. The right
    // edge is left + width, because QRect::right() is one less: left 100 and width 800 give 900,
    // not 899.
    const QRect normal = normalGeometry();
    settings_->SetWindowRect("mainWindow", RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                                normal.top() + normal.height()});
    settings_->SetMaximize(isMaximized() ? 1 : 0);
  }
  // An exception from closing the catalog must not leave this method, or closeEvent would never
  // reach OnDestroy.
  try {
    if (contentWnd_) contentWnd_->CloseCatalog();
  } catch (...) {
    log_.Error(L"m_pContentWnd->CloseCatalog() throw exception");
  }
  log_.Info(L"closing session end");
}

void CMainFrame::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  log_.Info(L"destroy session start");
  hide();
  log_.Info(L"frame wnd destruction succeeded");
  KillTimers();
  deviceMonitor_.reset();

  contentWnd_.reset();
  listBar_.reset();
  targetPanel_.reset();
  catalogPanel_.reset();
  // The information pane shares the settings, whose release below must save them.
  delete clipPropView_;

  localStore_.Reset();
  networkStore_.Reset();
  pluginStores_.clear();

  if (settings_) {
    if (networkLabels_ && FAILED(networkLabels_->SaveLabelInfo(*settings_)))
      log_.Error(L"labels not stored in the network store");
    networkLabels_.reset();
    if (localLabels_ && FAILED(localLabels_->SaveLabelInfo(*settings_)))
      log_.Error(L"labels not stored in the local store");
    localLabels_.reset();
  }
  columnTable_.Reset();
  if (product_ && product_->GetTempFolder() && *product_->GetTempFolder())
    // What cannot be removed now goes at a later clean-up.
    (void)CleanTempContentFolder(kTempContentFileDays, product_->GetTempFolder());

  importers_.clear();
  plugin_.object.Reset();
  plugin_.libraries.clear();
  settings_.reset();

  if (quit_) quit_(quitContext_);
  log_.Info(L"destroy session end");
}
