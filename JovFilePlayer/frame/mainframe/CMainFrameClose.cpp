// The frame's closing: the open clip first, then the windows, the saved
// placement and the server's transfers, and last the quit callback.
#include <QCloseEvent>
#include <algorithm>

#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/services/project/CProjectSerializeHelper.h"
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "JovStillFrame.h"

// Shuts the frame down in two stages: the open clip ends and the window placement is written while
// the windows still exist, then the presets are stored, the panes deleted, the shared interfaces
// released and the quit callback called. The order matters because the first stage still reads
// settings_ and the splitter sizes, which the second gives up. CloseFiles also works on its own
// and returns the frame to its empty state between two clips. deleteLater leaves the object alive
// until the event loop runs again, so the quit callback runs while the frame still exists.
void CMainFrame::closeEvent(QCloseEvent* event) {
  OnClose();
  event->accept();
  OnDestroy();
  deleteLater();
}

void CMainFrame::OnClose() {
  log_.Info(L"CMainFrame::OnClose()");
  CloseFiles();
  if (isVisible() && settings_) {
    // A setting the document cannot take keeps its value before.
    if (settings_->GetContentWindowShow() && panes_.innerSplitter && panes_.innerSplitter->count() > 1)
      (void)settings_->SetContentWindowWidth(panes_.innerSplitter->sizes().value(1));
    // For a maximized window normalGeometry is the rectangle it returns to, so the stored size is
    // not the full screen's.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    // The right and bottom edges are exclusive, as a RECT expects: left 100 and width 800 give
    // 900, where QRect::right() would give 899.
    const RECT rect{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
    (void)settings_->SetMainWindowRect(&rect);
    (void)settings_->SetMaximize(isMaximized() ? 1 : 0);
  }
  delete stillFrame_.data();
  if (panes_.annotation) {
    panes_.annotation->Shutdown();
    delete panes_.annotation.data();
  }
}

void CMainFrame::OnDestroy() {
  // A second call returns here, so the saves and the quit callback happen at most once.
  if (destroyed_) return;
  destroyed_ = true;
  log_.Info(L"CMainFrame::OnDestroy()");
  StopIdleTimers();
  acceleratorTable_.clear();
  // The server helper takes the presets when it exists; the local save is for a frame outside
  // client mode.
  if (serverHelper_) {
    // The frame goes however these end; the helper logs each failure.
    (void)serverHelper_->SaveMaskPresetToWebApi();
    (void)serverHelper_->SaveExporterSettingToWebApi();
    serverHelper_.reset();
  } else if (!InClientMode()) {
    log_.Info(L"CMainFrame::SaveMaskPresetLocal()");
    if (maskPresets_) maskPresets_->Save();
  }
  delete panes_.content.data();
  delete panes_.timeline.data();
  delete panes_.preview.data();
  maskPresets_.reset();
  server_.Reset();
  accelerator_.Reset();
  settings_.Reset();
  // Last, after the interfaces are released. quit_ is null after ForgetQuitCallback, and then
  // nobody is told.
  if (quit_) quit_(context_);
}

// Turns the startup preview mode into one layout number, with the zero-based track as its base.
// Startup track 3 gives 2, so mode 2 stores 18, mode 4 stores 34 and mode 3 stores 2. It uses
// player_ and settings_ without a check, so it must run before the player is released.
void CMainFrame::StoreStartupLayout() {
  INT layout = player_->GetFirstSelectedTrack();
  if (const INT trackNo = settings_->GetStartupPreviewTrackNo(); trackNo != 0) layout = trackNo - 1;
  switch (settings_->GetStartupPreviewLayoutMode()) {
    case 1:
      layout = 0x10000000;
      break;
    case 2:
      layout += 16;
      break;
    case 3:
      break;
    case 4:
      layout += 32;
      break;
    default:
      layout = player_->GetLayout();
      break;
  }
  // A setting the document cannot take keeps its value before.
  (void)settings_->SetActualStartupPreviewLayoutType(layout);
}

HRESULT CMainFrame::CloseFiles() {
  log_.Info(L"CloseFiles() begin");
  if (player_) {
    if (InClientMode() && serverHelper_) {
      // The clip closes however these end; the helper logs each failure.
      (void)serverHelper_->SaveInoutToServerApi();
      (void)serverHelper_->SaveUserMarkerToServerApi();
      server_->WritePlayEndLog();
    }
    if (projectHelper_) {
      log_.Info(L"CProjectSerializeHelper::SaveProjectFile()");
      std::wstring path;
      // Without a file name nothing is saved, but the helper is still released and the clip still
      // closes.
      if (SUCCEEDED(projectHelper_->CreateProjectFileName(path))) {
        log_.Info(L"Project file path : %s", path.c_str());
        if (FAILED(projectHelper_->SaveProjectFile())) log_.Error(L"CProjectSerializeHelper::SaveProjectFile() failed");
      } else {
        log_.Error(L"CreateProjectFilePath() failed");
      }
      projectHelper_.reset();
    }
    if (settings_) StoreStartupLayout();
    // The level meter's thread reads the player until it is unbound.
    if (panes_.preview) panes_.preview->SetPlayer(nullptr);
    // The clip closes however the player's own close goes.
    (void)player_->Close();
  }
  exporterCallbacks_ = {};
  annotationVisible_ = 0;
  if (panes_.annotation) {
    panes_.annotation->SetShown(0);
    panes_.annotation->SetPlayer(nullptr);
    panes_.annotation->UpdateOverlay();
  }
  if (maskPresets_) maskPresets_->SetSelectedIndex(-1);
  if (panes_.timeline) panes_.timeline->ClearContent();
  if (panes_.content) panes_.content->ClearContent();
  if (serverHelper_) serverHelper_->ReleaseClip();
  // The managers go before player_, and only after the windows have cleared their content.
  markers_.Reset();
  inOut_.reset();
  fileManager_.reset();
  player_.Reset();
  clipTitle_.clear();
  setWindowTitle(QString::fromStdWString(productName_));
  openPaths_.clear();
  WipeOpenPassword();
  log_.Info(L"CloseFiles() end");
  return S_OK;
}

void CMainFrame::WipeOpenPassword() {
  // Overwritten before clear(), which sets the length to zero but leaves the old characters in the
  // buffer.
  std::fill(openPassword_.begin(), openPassword_.end(), L'\0');
  openPassword_.clear();
}
