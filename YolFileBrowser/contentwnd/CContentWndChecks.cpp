// The importers' check cycle: starting the check, taking the importers'
// clips on each report (saved to the clip cache at most once a minute and
// at the end), rebuilding the clip list with the clip-type filter and the
// finder, and the end of the check.

#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/contentwnd/ContentWndMessages.h"
#include "YolFileBrowser/contentwnd/VisibleClips.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/importers/CImporterNotifyManager.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"

namespace {

constexpr DWORD kSaveIntervalMs = 60000;

}  // namespace

LRESULT CContentWnd::OnCheckImporterStart(WPARAM force) {
  if (HasRunningPlayer()) return 1;
  if (currentView_) {
    currentView_->StopCheckThumbnailThread();
    currentView_->StartCheckThumbnailThread();
    currentView_->StopAnalysisPluginThread();
    currentView_->StartAnalysisPluginThread();
  }
  doc_->checkRunning = 0;
  if (currentView_) currentView_->RedrawClips();
  if (clipDetection_ == 0 && force == 0) return 0;
  doc_->checkRunning = 1;
  void* run = notifyManager_->BeginRun(static_cast<LONG>(parts_.importers.size()));
  checkRunActive_ = true;
  for (const auto& importer : parts_.importers) {
    HRESULT started = importer->StartCheck(&CImporterNotifyManager::NotifyCallback, run);
    if (started == S_FALSE) {
      // The importer kept the check of an earlier run, whose reports the
      // manager drops: restarted, the check reports under this run.
      importer->StopCheck();
      started = importer->StartCheck(&CImporterNotifyManager::NotifyCallback, run);
    }
    if (started == S_OK) continue;
    // An importer whose check did not start never reports its end; it is
    // reported for it, so that the run still ends.
    log_.Warn(L"an importer's check did not start");
    CImporterNotifyManager::NotifyCallback(importer.Get(), CheckClipInfoNotify_CheckDone, nullptr, run);
  }
  return 0;
}

LRESULT CContentWnd::OnCheckImporterClipInfoUpdate(WPARAM forceSave, platform::Event* handBack) {
  log_.Info(L"check importer clipinfo update event detect. force save : %d", static_cast<int>(forceSave));
  if (clipDetection_ == 0) {
    // Nothing is taken, but the notification thread waits for the event.
    if (handBack) handBack->Set();
    return 0;
  }
  const DWORD now = tick_();
  if (checkRunActive_ && (forceSave != 0 || now - lastSaveTick_ > kSaveIntervalMs)) {
    // A save that does not go through is made again at the next interval.
    (void)SaveClipInfo(CollectAllImporterClips());
    lastSaveTick_ = now;
  }
  PostToSelf(WM_CLIP_LIST_REFRESH, reinterpret_cast<WPARAM>(handBack));
  return 0;
}

LRESULT CContentWnd::OnUpdateClipList(platform::Event* handBack) {
  importerClips_.clear();
  CollectImporterClips();
  if (parts_.catalogPanel) parts_.catalogPanel->FilterFinderClips(importerClips_);
  if (mainWindow_)
    PostToMain(WM_APPLY_KEYWORD_FILTER, reinterpret_cast<WPARAM>(handBack));
  else
    FilteringFreeWord({}, handBack);
  return 0;
}

void CContentWnd::CollectImporterClips() {
  // The total only sizes the vector; each importer's count is read again below. A clip that cannot
  // be fetched is left out.
  std::size_t total = 0;
  for (const auto& importer : parts_.importers) total += importer->GetClipCount();
  importerClips_.reserve(total);
  for (const auto& importer : parts_.importers) {
    const ULONG count = importer->GetClipCount();
    for (ULONG i = 0; i < count; ++i) {
      platform::ComPtr<IYolClipInfo> clip;
      if (SUCCEEDED(importer->GetClip(i, clip.ReleaseAndGetAddressOf())) && clip)
        importerClips_.push_back(std::move(clip));
    }
  }
  const DWORD typeFilter = static_cast<DWORD>(parts_.settings->GetClipTypeFilter());
  // Counted before OnUpdateClipList applies the finder, so neither the finder nor the keyword
  // filter lowers this number.
  doc_->unfilteredClipCount = static_cast<INT>(KeepVisibleClips(importerClips_, typeFilter));
}

LRESULT CContentWnd::OnCheckClipDone() {
  log_.Info(L"check clip done event detected");
  if (!checkRunActive_) {
    // The end of a run that was stopped when its preset was left.
    log_.Info(L"check clip done of an ended check ignored");
    return 0;
  }
  checkRunActive_ = false;
  SetPresetParseDone(1);
  doc_->checkRunning = 0;
  if (currentView_) currentView_->RedrawClips();
  return 0;
}

void CContentWnd::SetPresetParseDone(INT value) {
  if (!selected_) return;
  platform::ComPtr<IYolCatalogInfoManager> store;
  (void)selected_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf());  // null without one
  const auto mark = [&](IYolCatalogInfo* preset) {
    preset->SetParseDone(value);
    if (store && FAILED(store->UpdateCatalogInfo(preset->GetCatalogName(), preset)))
      log_.Warn(L"the parse state of preset %s was not stored", preset->GetCatalogName());
  };
  if (!IsLibrarySelection()) {
    mark(selected_.Get());
    return;
  }
  if (!store) return;
  const ULONG count = store->GetUserCatalogInfoCount();
  for (ULONG i = 0; i < count; ++i) {
    platform::ComPtr<IYolCatalogInfo> preset;
    if (SUCCEEDED(store->GetUserCatalogInfo(i, preset.ReleaseAndGetAddressOf())) && preset) mark(preset.Get());
  }
}

LRESULT CContentWnd::OnCheckClipStatusUpdate(WPARAM clip) {
  const platform::ComPtr<IYolClipInfo> changed = notifyManager_->TakeStatusClip(clip);
  // A clip the view no longer lists has nothing to repaint.
  if (changed && currentView_) (void)currentView_->UpdateClipStatus(changed.Get());
  PostToMain(WM_CLIP_INFO_CHANGED);
  return 0;
}

LRESULT CContentWnd::OnDirectoryWatcherPeriodicalUpdate() {
  log_.Info(L"OnDirectoryWatcherPeriodicalUpdate");
  if (clipDetection_ != 0)
    PostToSelf(WM_CHECK_IMPORTER_START, 0);
  else
    PostToSelf(WM_COMMAND, kCmdRefreshPresetView);
  return 0;
}

void CContentWnd::RefreshPresetView(WPARAM force) {
  if (parts_.catalogPanel) parts_.catalogPanel->UpdateCatalogTree(nullptr, nullptr);
  ReloadLabelSettings();
  RefreshFinderItems();
  // Posted rather than called, so the check begins after the tree, labels and finder items have
  // been rebuilt.
  PostToSelf(WM_CHECK_IMPORTER_START, force);
}
