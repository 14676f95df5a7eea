// The content window's clip commands: play, copy, convert, delete, DVD
// video, open folder, rename and re-analysis of the selected clips.

#include "YolClipCacheControl.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ClipCommandSteps.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/contentwnd/ContentWndStrings.h"
#include "YolFileBrowser/copy/CClipCopyManager.h"
#include "YolFileBrowser/dialogs/CDlgDeleteFile.h"
#include "YolFileBrowser/dialogs/CDlgSelectCopyDest.h"
#include "YolFileBrowser/dialogs/RenameClipFile.h"
#include "YolFileBrowser/player/PlayerLauncher.h"
#include "YolFileBrowser/shellbase/FrameMessages.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/DocumentOpener.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// The product's answer whether its player runs as a program of its own.
constexpr INT kStandalonePlayerFeature = 20;

constexpr wchar_t kDeleteQuestion[] = L"The deleted clips will also be deleted from the disc. Are you sure?";
constexpr wchar_t kReanalysisQuestion[] =
    L"If the clip is analyzed again, all information such as labels, comments, and additional still image "
    L"information will be lost. \nDo you want to continue?";

// The pointers are borrowed and hold no reference, so the importer list has to outlive the
// returned vector.
std::vector<IYolImporter*> RawImporters(const ImporterList& importers) {
  std::vector<IYolImporter*> raw;
  for (const auto& importer : importers) raw.push_back(importer.Get());
  return raw;
}

// Same borrowing as in RawImporters, with the order of the clips kept. A caller keeps its ClipList
// alive for as long as the raw vector is in use.
std::vector<IYolClipInfo*> RawClips(const ClipList& clips) {
  std::vector<IYolClipInfo*> raw;
  for (const auto& clip : clips) raw.push_back(clip.Get());
  return raw;
}

}  // namespace

// No is the default button, so pressing Enter without reading leaves the clips as they are.
// Callers compare the answer with IDYES and take everything else as a refusal.
int CContentWnd::AskClipQuestion(const std::wstring& text) {
  return ShowCenteredMessageBox(platform::ui::HandleOf(this), text, ContentWndString(kStringContentConfirm),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

// Plays the focused clip, whatever else is selected. A missing focused clip ends the handler
// before any background work is stopped, so nothing has to be started again.
LRESULT CContentWnd::OnClipPlay(WPARAM, LPARAM) {
  log_.Info(L"player button pushed");
  ComPtr<IYolClipInfo> clip;
  if (!doc_ || FAILED(doc_->GetFocusedClip(&clip)) || !clip) return 0;
  // The view threads and importer checks stay stopped while the player runs. OnPlayerFinished asks
  // for a new importer check, which is why the failure path at the end has to lead there too.
  StopBackgroundWork();
  // The clip's own store is asked here, not the store of the selected preset. Without an owner, or
  // with one that has no clip cache, cache stays null and the clip is played all the same.
  auto* store = static_cast<IYolCatalogInfoManager*>(clip->GetOwner());
  const ComPtr<IYolClipCacheControl> cache = store ? QueryAs<IYolClipCacheControl>(store) : nullptr;
  if (cache) {
    // The player opens the clip with the chapters and in/out points it holds.
    const HRESULT chapters = cache->LoadUserChapter(clip.Get());
    // Both loads run before either result is tested, so missing chapters do not keep the in/out
    // points from being read. A failure is only logged and does not stop playback.
    const HRESULT inOut = cache->LoadUserInOut(clip.Get());
    if (FAILED(chapters) || FAILED(inOut)) log_.Warn(L"the clip's stored chapters or in/out points were not read");
  }
  ComPtr<IYolPlayerLauncher> launcher;
  // Without a product object the feature counts as switched off and the DLL player is created.
  const HRESULT made =
      parts_.product && parts_.product->IsFeatureEnabled(kStandalonePlayerFeature)
          ? CreateStandalonePlayerLauncher(launcher.ReleaseAndGetAddressOf(), parts_.settings, parts_.log.Get(),
                                           parts_.product.Get())
          : CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), parts_.settings, parts_.log.Get(),
                                        parts_.product.Get(), parts_.playerSetting.Get(), L"JovFilePlayer.dll",
                                        parts_.playerHooks);
  if (SUCCEEDED(made) && launcher) {
    auto param = std::make_shared<PlayerLaunchParam>();
    param->mainWindow = mainWindow_;
    param->contentWindow = platform::ui::HandleOf(this);
    param->clip = clip;
    param->clipCache = cache;
    // The credentials come from the selected preset's watch folder setting. With no selection or
    // no setting the fields of param keep their initial values.
    if (ComPtr<IYolWatchFolderSetting> setting;
        selected_ && SUCCEEDED(selected_->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())) && setting) {
      LPCWSTR user = nullptr;
      LPCWSTR password = nullptr;
      if (SUCCEEDED(setting->GetUserNamePassword(&user, &password))) {
        // Null text has to become an empty string, because assigning a null pointer to a
        // std::wstring is undefined.
        param->userName = user ? user : L"";
        param->password = password ? password : L"";
      }
      const LPCWSTR encryption = setting->GetUserEncryptionPassword();
      param->encryptionPassword = encryption ? encryption : L"";
    }
    // The launcher is noted as the running player before the start is tried. Success returns on
    // the next line, and every other path falls through to the reset below.
    SetRunningPlayer(launcher.Get());
    if (SUCCEEDED(launcher->StartPlayer(param))) return 0;
  }
  // A player that could not start ends as a closed one does.
  SetRunningPlayer(nullptr);
  // Posted, not called, so OnPlayerFinished runs only after this handler has returned. It then
  // restarts the importer check that StopBackgroundWork ended.
  PostToSelf(WM_PLAYER_CLOSED);
  return 0;
}

// Runs for WM_PLAYER_CLOSED, which OnClipPlay also posts when no player could be started. Clearing
// the running player comes first, then the main window hears of changed clip information and the
// importers get their check back.
LRESULT CContentWnd::OnPlayerFinished(WPARAM, LPARAM) {
  SetRunningPlayer(nullptr);
  PostToMain(WM_CLIP_INFO_CHANGED);
  PostToSelf(WM_CHECK_IMPORTER_START, 0);
  return 0;
}

// Copies the files first and touches presets only afterwards. An empty selection gives S_FALSE and
// a cancelled dialog S_OK; a failed copy returns its own error before any preset is changed.
LRESULT CContentWnd::OnClipCopy(WPARAM, LPARAM) {
  log_.Info(L"copy button pushed");
  const ClipList clips = doc_ ? doc_->GetSelectedClips() : ClipList();
  if (clips.empty()) return S_FALSE;
  CDlgSelectCopyDest destinationDialog(parts_.log.Get(), parts_.localStore.Get(), parts_.settings);
  if (destinationDialog.DoModal() != IDOK) return S_OK;
  const std::wstring destination = destinationDialog.GetDestinationFolder();
  std::wstring presetName = destinationDialog.GetDestinationPresetName();
  const bool registerDestination = destinationDialog.GetSaveAsPreset() != 0;
  const GUID importerId = destinationDialog.GetImporterId();

  CClipCopyManager manager(this, parts_.log.Get(), parts_.settings);
  ClipCopyResultList results;
  if (const HRESULT hr = manager.CopyClips(RawClips(clips), destination, importerId, results); FAILED(hr)) return hr;

  // Only the first preset name of the first clip is looked up, in the store of the selected
  // preset, even when the clips belong to several presets. The registration below accepts a null
  // source preset.
  ComPtr<IYolCatalogInfo> sourcePreset;
  if (const LPCWSTR sourceName = clips.front()->GetPresetName(0); sourceName && selected_) {
    ComPtr<IYolCatalogInfoManager> store;
    if (SUCCEEDED(selected_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())) && store)
      (void)store->GetCatalogInfo(sourceName, sourcePreset.ReleaseAndGetAddressOf());  // null when not found
  }
  // The three steps hang together through hr: a failed registration also skips adding the clips
  // and refreshing the tree. With the save box unticked and an existing preset named, registration
  // is skipped, hr stays S_OK and the copies are added to that preset. An empty name skips the
  // last two steps.
  HRESULT hr = S_OK;
  if (registerDestination)
    hr = manager.RegisterDestinationPreset(destination, sourcePreset.Get(), presetName, parts_.localStore.Get(),
                                           parts_.importers);
  if (SUCCEEDED(hr) && !presetName.empty())
    hr = manager.AddCopiedClipsToPreset(parts_.localStore.Get(), presetName, results, parts_.importers);
  if (SUCCEEDED(hr) && !presetName.empty() && parts_.catalogPanel)
    parts_.catalogPanel->UpdateCatalogTree(&CLSID_YolLocalCatalogInfoManager, presetName.c_str());
  return S_OK;
}

LRESULT CContentWnd::OnClipConvert(WPARAM, LPARAM) {
  log_.Info(L"convert button pushed");
  return doc_ && !doc_->GetSelectedClips().empty() ? 0 : 1;
}

// The files go first, then the cache records, the importers' clips and the view's list, each
// limited to clips that lost all their files. Returns 1 when nothing is selected and 0 otherwise,
// also when the user says no.
LRESULT CContentWnd::OnClipDelete(WPARAM, LPARAM) {
  log_.Info(L"delete button pushed");
  const ClipList clips = doc_ ? doc_->GetSelectedClips() : ClipList();
  if (clips.empty()) return 1;
  if (AskClipQuestion(kDeleteQuestion) != IDYES) {
    log_.Info(L"delete cancelled");
    return 0;
  }
  log_.Info(L"delete start");
  // The dialog gets the address of this vector, so raw and the clips behind it have to live until
  // the dialog's last use in ShowResult.
  const std::vector<IYolClipInfo*> raw = RawClips(clips);
  ComPtr<IYolCatalogInfoManager> store;
  if (selected_) (void)selected_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf());  // null without one
  CDlgDeleteFile dialog(parts_.log.Get(), &raw, store.Get());
  // The return value is not needed: ClipsWithFilesLeft tells which clips were not fully deleted,
  // however the dialog ended.
  dialog.DoModal();
  // A clip that kept any file stays listed, so that nothing points at files
  // the user still has without a record of them.
  const ClipList gone = ClipsExcept(clips, dialog.ClipsWithFilesLeft());
  // With three clips selected and one that kept a file, gone holds two, and only those two leave
  // the cache, the importers and the view. A cache failure is logged and the rest goes on, since
  // the files no longer exist.
  if (FAILED(DeleteClipsFromCache({selected_.Get(), &unreachable_}, gone)))
    log_.Warn(L"the clip cache kept deleted clips");
  // Clips left in the importers would be written back to the cache, because CloseCatalog saves
  // whatever CollectAllImporterClips finds there.
  RemoveClipsFromImporters(parts_.importers, gone);
  // The list no longer shows the deleted clips when the user is told.
  if (currentView_ && doc_ && doc_->clips)
    currentView_->SetClipDoc(std::make_shared<ClipList>(ClipsExcept(*doc_->clips, RawClips(gone))), FALSE);
  dialog.ShowResult(platform::ui::HandleOf(this));
  // Both messages are posted after the result box has closed, so the new check and the preset
  // refresh start from the already reduced lists.
  PostToSelf(WM_CHECK_IMPORTER_START, 0);
  PostToSelf(WM_COMMAND, kCmdRefreshPresetView);
  return 0;
}

// A missing exporter set is passed on as a null manager and a missing document as an empty list;
// the result of RunDvdVideoExport becomes the handler's own.
LRESULT CContentWnd::OnClipDvdVideo(WPARAM, LPARAM) {
  log_.Info(L"DVD video button pushed");
  IYolExporterManager* manager = parts_.exporters ? parts_.exporters->Manager() : nullptr;
  return RunDvdVideoExport(manager, doc_ ? doc_->GetSelectedClips() : ClipList());
}

LRESULT CContentWnd::OnClipOpenFolder(WPARAM, LPARAM) {
  log_.Info(L"open folder button pushed");
  const ClipList clips = doc_ ? doc_->GetSelectedClips() : ClipList();
  if (clips.empty()) return 1;
  for (const std::wstring& folder : ClipFoldersToOpen(clips)) platform::ui::OpenDocument(folder);
  return 0;
}

// Renames the focused clip's file through its importer and then replaces the clip's cache records.
// The old state has to be captured before the rename, because the same clip object describes the
// file afterwards.
void CContentWnd::OnRenameFile() {
  log_.Info(L"clip file rename");
  StopBackgroundWork();
  ComPtr<IYolCatalogInfoManager> store;
  if (selected_) (void)selected_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf());  // null without one
  const ComPtr<IYolClipCacheControl> cache = store ? QueryAs<IYolClipCacheControl>(store.Get()) : nullptr;
  ComPtr<IYolClipInfo> clip;
  // A non-null cache also proves that selected_ is set, since the store was reached through it.
  // The use of selected_ further down relies on this test.
  if (!cache || !doc_ || FAILED(doc_->GetFocusedClip(&clip)) || !clip) return;
  // Checksums and snapshot are taken while the clip still has its old name; ReplaceRenamedClip
  // needs the state before and after to exchange one for the other.
  const std::vector<LONG> checkSums = CheckSumsOfClipPresets(clip.Get(), store.Get());
  const ComPtr<IYolClipInfo> before = SnapshotOfClip(clip.Get());
  // A rename that does not succeed leaves before the cache is touched, so the records keep
  // matching the file on disk.
  if (FAILED(RenameClipFileWithImporter(clip.Get(), RawImporters(parts_.importers), checkSums, this))) return;
  if (FAILED(ReplaceRenamedClip(cache.Get(), *selected_->GetCatalogGuid(), before.Get(), clip.Get())))
    log_.Warn(L"the clip cache did not take the renamed clip everywhere");
  PostToSelf(WM_COMMAND, kCmdRefreshPresetView);
}

// Makes the program forget the selected clips, in the cache, the thumbnail files and the
// importers, and then asks for an importer check. The question comes first, so a refusal leaves
// background work running.
void CContentWnd::OnRedoClipAnalysis() {
  log_.Info(L"reparse clip file start");
  if (AskClipQuestion(kReanalysisQuestion) != IDYES) {
    log_.Info(L"reparse cancelled");
    return;
  }
  log_.Info(L"reparse start");
  StopBackgroundWork();
  const ClipList clips = doc_ ? doc_->GetSelectedClips() : ClipList();
  if (clips.empty()) return;
  ComPtr<IYolCatalogInfoManager> store;
  // A selection without a clip cache skips only this step. A failed delete is logged, and
  // thumbnails and importers are still cleared.
  if (selected_ && SUCCEEDED(selected_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())) && store)
    if (auto cache = QueryAs<IYolClipCacheControl>(store.Get());
        cache && FAILED(cache->DeleteClipInfoList(*selected_->GetCatalogGuid(), clips)))
      log_.Warn(L"the clip cache kept clips to be analysed again");
  SetPresetParseDone(0);
  if (currentView_) currentView_->DeleteThumbnailFiles(clips);
  // This has to precede the posted check, so that the importers start it without the old analysis
  // of these clips.
  RemoveClipsFromImporters(parts_.importers, clips);
  // Null for both arguments names no store or preset, unlike the call in OnClipCopy, which names
  // the preset that changed.
  if (parts_.catalogPanel) parts_.catalogPanel->UpdateCatalogTree(nullptr, nullptr);
  ReloadLabelSettings();
  PostToSelf(WM_CHECK_IMPORTER_START, 0);
  log_.Info(L"reparse clip end");
}
