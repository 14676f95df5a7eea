// Leaving and selecting a preset: the importers' clips saved to the clip
// cache, the cached clips of the new preset (or of every user preset of a
// store's library) handed to the importers grouped by clip cache and
// importer, the search folders given to the importers and the directory
// watcher, and the preset's finder condition applied.

#include <filesystem>
#include <map>

#include "YolClipCacheControl.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/contentwnd/ContentWndStrings.h"
#include "YolFileBrowser/dialogs/CDlgWaiting.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/importers/CImporterNotifyManager.h"
#include "YolFileBrowser/importers/ImporterMessages.h"
#include "YolFileBrowser/presetpanel/CatalogTreeBuilder.h"
#include "YolFileBrowser/shellbase/FrameMessages.h"
#include "YolFileBrowser/store/GuidText.h"
#include "YolFileBrowser/viewrules/GuidKeyLess.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "common/files/CNetConnector.h"
#include "common/files/NetworkPaths.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Utf.h"

namespace {

using PresetList = std::vector<platform::ComPtr<IYolCatalogInfo>>;

// The type shares its value with other bits, so it has to be masked before it is compared with a
// kCatalogType constant. The preset must not be null.
INT TypeOf(IYolCatalogInfo* preset) { return preset->GetCatalogType() & kCatalogTypeMask; }

// Accepts null and returns null on failure, so calls can be nested as in
// ClipCacheOf(StoreOf(preset).Get()) with a single test at the end. SaveClipInfo also calls it
// when nothing is selected.
platform::ComPtr<IYolCatalogInfoManager> StoreOf(IYolCatalogInfo* preset) {
  platform::ComPtr<IYolCatalogInfoManager> store;
  if (!preset || FAILED(preset->GetCatalogInfoManager(store.ReleaseAndGetAddressOf()))) return nullptr;
  return store;
}

// A null store gives a zero GUID instead of an error, so the result can be compared without a test
// first.
GUID ClassIdOf(IYolCatalogInfoManager* store) {
  GUID id{};
  if (store) (void)store->GetCatalogInfoManagerClsId(&id);  // a place is given
  return id;
}

// Null means either no store or a store that has no clip cache; callers treat both alike.
platform::ComPtr<IYolClipCacheControl> ClipCacheOf(IYolCatalogInfoManager* store) {
  platform::ComPtr<IYolClipCacheControl> cache;
  if (!store ||
      FAILED(store->QueryInterface(IID_IYolClipCacheControl, reinterpret_cast<void**>(cache.ReleaseAndGetAddressOf()))))
    return nullptr;
  return cache;
}

platform::ComPtr<IYolWatchFolderSetting> FolderOf(IYolCatalogInfo* preset) {
  platform::ComPtr<IYolWatchFolderSetting> folder;
  if (!preset || FAILED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf()))) return nullptr;
  return folder;
}

// Building a std::wstring from a null pointer is undefined, so text from the interfaces passes
// through here first.
std::wstring TextOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// An importer whose description cannot be read reports a zero GUID.
GUID ImporterIdOf(IYolImporter* importer) {
  IMPORTER_DESC desc{};
  if (FAILED(importer->GetImporterDesc(&desc))) return GUID{};
  return desc.id;
}

// Id and name both have to match, so a preset that was renamed in between counts as a different
// one. A missing preset or a missing id is never the same, not even as another missing one.
bool SamePreset(IYolCatalogInfo* a, IYolCatalogInfo* b) {
  if (!a || !b || !a->GetCatalogGuid() || !b->GetCatalogGuid()) return false;
  return *a->GetCatalogGuid() == *b->GetCatalogGuid() &&
         PresetNamesEqual(a->GetCatalogName(), TextOf(b->GetCatalogName()));
}

// Entries that cannot be read are left out, so the result may be shorter than the store's count
// and its positions are not store indexes.
PresetList UserPresetsOf(IYolCatalogInfoManager* store) {
  PresetList presets;
  if (!store) return presets;
  const ULONG count = store->GetUserCatalogInfoCount();
  for (ULONG i = 0; i < count; ++i) {
    platform::ComPtr<IYolCatalogInfo> preset;
    if (SUCCEEDED(store->GetUserCatalogInfo(i, preset.ReleaseAndGetAddressOf())) && preset)
      presets.push_back(std::move(preset));
  }
  return presets;
}

YolClipInfoList ToArray(const ClipList& clips) { return YolClipInfoList(clips.begin(), clips.end()); }

}  // namespace

// Changes the selection in a fixed order: close and save the old preset, load the new one, set
// clip detection for it, then post the importer check and list refresh. A null preset is ignored.
LRESULT CContentWnd::OnCatalogSelectChanged(IYolCatalogInfo* preset) {
  log_.Info(L"selected preset changed event detected");
  if (!preset) return 0;
  // The panel keeps the entry alive for the message only.
  const platform::ComPtr<IYolCatalogInfo> entry(preset);
  // The dialog lives as long as this variable, so every way out of the handler closes it.
  const std::unique_ptr<CDlgWaiting> waiting = ShowWaitingDialog();
  // Leaving here happens before anything is closed, so the old preset stays selected with its
  // clips.
  if (!CheckNetworkStore()) return 0;
  ReloadLabelSettings();
  try {
    // An exception while closing is caught, because the new preset should still be opened.
    CloseCatalog(entry.Get());
  } catch (...) {
    log_.Error(L"CloseCatalog() throw exception");
  }
  // The views show what could be loaded; what could not is logged.
  if (TypeOf(entry.Get()) == kCatalogTypeLibrary)
    (void)SelectRootPreset(entry.Get());
  else
    (void)SelectPreset(entry.Get());
  // CloseCatalog has just handled the save, so the interval to the next one is counted from now.
  lastSaveTick_ = tick_();
  // The flag may change only after CloseCatalog, where SaveClipInfo still reads the value of the
  // old preset. Going from a reference-only share to a local preset, the save sees 0 and is
  // skipped, and only then does the flag become 1.
  clipDetection_ = 1;
  if (ClassIdOf(StoreOf(entry.Get()).Get()) == CLSID_YolNetworkCatalogInfoManager) {
    if (networkClipDetection_ != 0) {
      log_.Info(L"Network share : use clip detect");
    } else {
      clipDetection_ = 0;
      log_.Info(L"Network share : not use clip detect, reference only");
    }
  }
  // The views get the flag before the posted check and refresh are handled; places in views_ may
  // be null.
  for (CClipBaseView* view : views_)
    if (view) view->SetClipDetection(clipDetection_);
  PostToSelf(WM_CHECK_IMPORTER_START, 0);
  PostToSelf(WM_CLIP_LIST_REFRESH, 0);
  UpdateDiskFreeSpaceText();
  log_.Info(L"selected preset changed session done");
  return 0;
}

// Returns null while there is no current view to put the dialog on.
std::unique_ptr<CDlgWaiting> CContentWnd::ShowWaitingDialog() {
  if (!currentView_) return nullptr;
  auto waiting = std::make_unique<CDlgWaiting>(currentView_->GetView(), ContentWndString(kStringLoadingPreset),
                                               QColor(67, 67, 67), false);
  waiting->show();
  // The loading blocks the message loop, so a dialog that was only shown would stay blank; repaint
  // draws it at once.
  waiting->repaint();
  return waiting;
}

// True means the selection may go on, which includes the case that no network store is in use.
// False is returned once, when the store is found to be lost.
bool CContentWnd::CheckNetworkStore() {
  if (!networkAvailable_) return true;
  // The store has to notice the missing file first; IsOpen on the next line then reports the
  // closed state.
  parts_.networkStore->CloseIfFileMissing();
  if (parts_.networkStore->IsOpen() != 0) return true;
  // Cleared before the message box, which runs its own message loop. A selection handled meanwhile
  // passes the first test and raises no second box.
  networkAvailable_ = false;
  PostToSelf(WM_COMMAND, kCmdRefreshPresetView);
  const std::wstring text = ContentWndString(kStringNetworkLost);
  // The text is an argument, not the format, so a percent sign in it does no harm.
  log_.Error(L"%s", text.c_str());
  ShowCenteredMessageBox(platform::ui::HandleOf(this), text, ContentWndString(kStringContentConfirm),
                         MB_OK | MB_ICONINFORMATION);
  return false;
}

// Stops all work on the old preset, saves its clips, then empties the selection, document, view,
// importers and watcher. Each stage needs the one before it: saving reads selected_ and the
// importers' clips, which the later steps clear.
void CContentWnd::CloseCatalog(IYolCatalogInfo* newPreset) {
  log_.Info(L"deselect current preset");
  const DWORD start = tick_();
  StopViewThreads();
  for (const auto& importer : parts_.importers) {
    importer->StopCheck();
    // The stopped check's result is committed before the clips are collected below, so that what
    // it found is saved too. An importer that fails does not hold up the others.
    if (FAILED(importer->CommitCheck())) log_.Warn(L"an importer's check result was not published");
  }
  // Whatever the stopped run still reports is dropped from here on.
  if (notifyManager_) notifyManager_->EndRun();
  checkRunActive_ = false;
  // Compared while selected_ is still set; the finder conditions further down depend on it.
  const bool same = SamePreset(newPreset, selected_.Get());
  if (same) log_.Debug(L"new selected preset is same");
  // A save that fails is logged; the new preset is shown all the same.
  if (selected_) (void)SaveClipInfo(CollectAllImporterClips());
  log_.Info(L"save clip info end");
  // From here on the old state is taken down. The save above was the last step to need it.
  selected_ = nullptr;
  importerClips_.clear();
  if (doc_) {
    doc_->catalog = nullptr;
    doc_->ClearClipList();
  }
  if (currentView_) currentView_->ResetClipItems();
  // Folders and clips both have to go, or the next preset's clips would be added to those of the
  // old one.
  for (const auto& importer : parts_.importers) {
    importer->ClearFolders();
    importer->ClearClips();
  }
  log_.Info(L"Importer clean");
  if (watcher_) {
    // The watcher is stopped before its folder list changes, the same order that WatchFolder
    // keeps.
    watcher_->Stop();
    watcher_->folders.clear();
  }
  log_.Info(L"DirectoryWatcher stopped");
  // Conditions are dropped only when the setting does not keep them and the preset really changes.
  // Selecting the current preset again therefore leaves the user's filters in place.
  if (parts_.settings->GetKeepCondition() == 0 && !same) {
    if (parts_.catalogPanel) parts_.catalogPanel->ClearFinderConditions();
    PostToMain(WM_RESET_TYPE_FILTER);
    PostToMain(WM_CLEAR_KEYWORD_FILTER);
  }
  log_.Info(L"deselect current preset elapsed time : %dms", static_cast<int>(tick_() - start));
}

// Clips come in importer order. One that cannot be read is left out and duplicates are not
// removed.
ClipList CContentWnd::CollectAllImporterClips() const {
  ClipList clips;
  for (const auto& importer : parts_.importers) {
    const ULONG count = importer->GetClipCount();
    for (ULONG i = 0; i < count; ++i) {
      platform::ComPtr<IYolClipInfo> clip;
      if (SUCCEEDED(importer->GetClip(i, clip.ReleaseAndGetAddressOf())) && clip) clips.push_back(std::move(clip));
    }
  }
  return clips;
}

bool CContentWnd::IsLibrarySelection() const { return selected_ && TypeOf(selected_.Get()) == kCatalogTypeLibrary; }

bool CContentWnd::IsUnreachable(const GUID& preset) const {
  return std::find(unreachable_.begin(), unreachable_.end(), preset) != unreachable_.end();
}

// Writes the clips to the cache records of the selected preset, or for a library to those of each
// user preset they are linked to. S_FALSE means detection is off and nothing was written;
// otherwise the first failure is returned, or S_OK.
HRESULT CContentWnd::SaveClipInfo(const ClipList& clips) {
  log_.Info(L"update clip information to the database");
  const DWORD start = tick_();
  if (clipDetection_ == 0) {
    log_.Info(L"The network preset is set to not detect clips. the database is not updated.");
    return S_FALSE;
  }
  const platform::ComPtr<IYolCatalogInfoManager> store = StoreOf(selected_.Get());
  HRESULT saved = S_OK;
  if (IsLibrarySelection()) {
    log_.Info(L"catalog type 'ROOT'");
    struct PresetClips {
      platform::ComPtr<IYolCatalogInfo> preset;
      ClipList clips;
    };
    // GUID has no ordering of its own, hence the comparison function. Each user preset with an id
    // gets an entry even before a clip is found, so one that has lost its last clip is saved as an
    // empty list.
    std::map<GUID, PresetClips, decltype(&GuidKeyLess)> entries(&GuidKeyLess);
    for (auto& preset : UserPresetsOf(store.Get()))
      if (preset->GetCatalogGuid()) entries[*preset->GetCatalogGuid()].preset = preset;
    // A clip goes to every preset it is linked to. If A is linked to P1 and P2, and B to P2 only,
    // P1 is saved with A and P2 with A and B. Links to presets outside this store are passed over.
    for (const auto& clip : clips) {
      const ULONG links = clip->GetPresetCount();
      for (ULONG i = 0; i < links; ++i) {
        const GUID* link = clip->GetPresetGuid(i);
        if (!link) continue;
        if (auto entry = entries.find(*link); entry != entries.end()) entry->second.clips.push_back(clip);
      }
    }
    log_.Info(L"target CatalogClipList count : %d", static_cast<int>(entries.size()));
    // The clip cache of the store in the window's list with the selected store's class id.
    platform::ComPtr<IYolClipCacheControl> cache;
    // The first store with the same class id is used. Without a match cache stays null and the
    // loop below saves nothing.
    const GUID storeId = ClassIdOf(store.Get());
    for (const auto& each : stores_)
      if (each && ClassIdOf(each.Get()) == storeId) {
        cache = ClipCacheOf(each.Get());
        break;
      }
    for (const auto& [guid, entry] : entries) {
      const std::wstring guidText = FormatGuidText(guid);
      // The importers could not look into this preset's folder, so their list says little about
      // its files. Skipping it keeps the records already in the cache.
      if (IsUnreachable(guid)) {
        log_.Info(L"do not DB update catalog : %s", guidText.c_str());
        continue;
      }
      log_.Info(L"save DB to ClipInfoList : %s", guidText.c_str());
      const DWORD saveStart = tick_();
      // Each preset is saved in its own transaction, whatever the others do.
      if (cache)
        NoteSaveResult(cache->SaveCatalogClipInfoList(entry.preset.Get(), ToArray(entry.clips)), guidText, saved);
      log_.Info(L"elapsed time : %dms", static_cast<int>(tick_() - saveStart));
    }
  } else if (selected_) {
    // A preset without an id is logged with a zero GUID instead of failing here.
    const GUID guid = selected_->GetCatalogGuid() ? *selected_->GetCatalogGuid() : GUID{};
    log_.Info(L"save DB to ClipInfoList : %s(%s)", TextOf(selected_->GetCatalogName()).c_str(),
              FormatGuidText(guid).c_str());
    if (!IsUnreachable(guid)) {
      const DWORD saveStart = tick_();
      if (auto cache = ClipCacheOf(store.Get()))
        NoteSaveResult(cache->SaveCatalogClipInfoList(selected_.Get(), ToArray(clips)), FormatGuidText(guid), saved);
      log_.Info(L"elapsed time : %dms", static_cast<int>(tick_() - saveStart));
    } else {
      log_.Info(L"Skipped as no update needed");
    }
  }
  log_.Info(L"update clip information to the database elapsed time : %dms", static_cast<int>(tick_() - start));
  return saved;
}

// Keeps the first failure and logs each one. If the first preset saves, the second fails with
// E_FAIL and the third with E_ACCESSDENIED, saved ends as E_FAIL.
void CContentWnd::NoteSaveResult(HRESULT result, const std::wstring& guidText, HRESULT& saved) {
  if (SUCCEEDED(result)) return;
  log_.Error(L"SaveCatalogClipInfoList() failed : %08x (%s)", static_cast<DWORD>(result), guidText.c_str());
  if (SUCCEEDED(saved)) saved = result;
}

// Adds a folder that cannot be found to missing and, if it lies on the network, its preset to
// unreachable_. SaveClipInfo later skips the presets noted there.
void CContentWnd::TestMissingFolder(IYolCatalogInfo* preset, const std::wstring& path,
                                    std::vector<std::wstring>& missing) {
  // With an error code the test does not throw; a path that cannot be examined gives false and is
  // treated as missing.
  std::error_code error;
  if (std::filesystem::exists(platform::WideToUtf8(path), error)) return;
  log_.Warn(L"watch folder couldn't be found");
  std::wstring resolved = path;
  // A mapped drive letter does not look like a network path, so it is turned into its UNC form
  // before the test below.
  if (IsRemoteDrivePath(path)) {
    resolved = GetUncPath(path);
    log_.Warn(L"path is network drive, resolved path is : %s", resolved.c_str());
  }
  // Only network folders make a preset unreachable. A missing local folder is reported to the user
  // as well, but its preset is still saved.
  if (IsUncPath(resolved)) {
    if (preset->GetCatalogGuid()) unreachable_.push_back(*preset->GetCatalogGuid());
    log_.Warn(L"path is UNC path (network path), network down?");
  }
  missing.push_back(resolved);
}

// Does nothing without a watcher. It leaves the watcher stopped after adding the folder;
// SelectRootPreset and SelectPreset start it once, when all folders are in.
void CContentWnd::WatchFolder(IYolWatchFolderSetting* setting) {
  if (!watcher_) return;
  watcher_->Stop();
  watcher_->folders.emplace_back(setting);
}

// Selects a whole library: the folders of its user presets are tested, their clips loaded
// together, and the library's own finder condition applied last. The document has to exist.
HRESULT CContentWnd::SelectRootPreset(IYolCatalogInfo* root) {
  log_.Info(L"selected root preset : %s", TextOf(root->GetCatalogName()).c_str());
  const DWORD start = tick_();
  // Until now the list belonged to the old selection, whose save in CloseCatalog needed it.
  unreachable_.clear();
  selected_ = platform::ComPtr<IYolCatalogInfo>(root);
  doc_->catalog = selected_;
  const platform::ComPtr<IYolCatalogInfoManager> store = StoreOf(root);
  parts_.settings->SetLastCatalog(ClassIdOf(store.Get()), root->GetCatalogName());
  PresetList loadList;
  std::vector<std::wstring> missing;
  // Counts the presets that name a folder, found or not. With five presets, three paths and one of
  // them missing, the document is given one missing folder out of 3.
  INT withFolder = 0;
  for (auto& preset : UserPresetsOf(store.Get())) {
    const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset.Get());
    // A preset without a folder setting is not loaded at all, while one whose setting has an empty
    // path still is.
    if (!folder) continue;
    const std::wstring path = TextOf(folder->GetFolderPath());
    if (!path.empty()) {
      log_.Info(L"watch folder path : %s, search sub folder : %d", path.c_str(),
                static_cast<int>(folder->GetSearchSubFolder()));
      ++withFolder;
      TestMissingFolder(preset.Get(), path, missing);
    } else {
      log_.Info(L"watch folder path : no information");
    }
    loadList.push_back(preset);
  }
  // Loading also fills the watcher's folder list, so it has to come before the start below.
  const HRESULT loaded = LoadClipInfoMulti(loadList);
  doc_->SetMissingFolders(std::move(missing), withFolder);
  // The condition is applied only after the load succeeded and the watcher runs; a failed load
  // leaves the watcher stopped.
  if (SUCCEEDED(loaded) && watcher_ && SUCCEEDED(watcher_->Start())) LoadPresetCondition(root);
  log_.Info(L"selected root preset session elapsed time : %dms", static_cast<int>(tick_() - start));
  return loaded;
}

// The counterpart of SelectRootPreset for one preset, with the same order of testing, loading,
// watching and filtering. A preset without a folder setting becomes the selection with no clips
// loaded, and the result is S_OK.
HRESULT CContentWnd::SelectPreset(IYolCatalogInfo* preset) {
  std::wstring logName = TextOf(preset->GetCatalogName());
  const platform::ComPtr<IYolCatalogInfoManager> store = StoreOf(preset);
  platform::ComPtr<IYolCatalogInfo> library;
  if (store && SUCCEEDED(store->GetLibraryCatalogInfo(library.ReleaseAndGetAddressOf())) && library)
    logName = TextOf(library->GetCatalogName()) + L"\\" + logName;
  log_.Info(L"selected preset : %s", logName.c_str());
  const DWORD start = tick_();
  unreachable_.clear();
  parts_.settings->SetLastCatalog(ClassIdOf(store.Get()), preset->GetCatalogName());
  selected_ = platform::ComPtr<IYolCatalogInfo>(preset);
  doc_->catalog = selected_;
  HRESULT result = S_OK;
  // The library's name goes in front for the log only; the settings and the selection use the
  // preset itself.
  if (const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset)) {
    const std::wstring path = TextOf(folder->GetFolderPath());
    std::vector<std::wstring> missing;
    if (!path.empty()) {
      log_.Info(L"watch folder path : %s, search sub folder : %d", path.c_str(),
                static_cast<int>(folder->GetSearchSubFolder()));
      LPCWSTR user = nullptr;
      LPCWSTR password = nullptr;
      // The login is tried before TestMissingFolder, since a share that wants a user name may look
      // missing without it. Its failure is only logged, because the folder test decides what
      // counts as missing. An empty user name skips it.
      if (SUCCEEDED(folder->GetUserNamePassword(&user, &password)) && user && *user) {
        // The password goes to the connection only, never to a log line.
        log_.Info(L"try connect network share folder. username : %s, password : xxxxxx", user);
        CNetConnector connector(parts_.log.Get(), user, TextOf(password));
        if (FAILED(connector.CheckAccess(path)))
          log_.Warn(L"connection failed");
        else
          log_.Info(L"connection succeeded");
      }
      TestMissingFolder(preset, path, missing);
      // Just one folder is in question here, so missing holds one path or none.
      doc_->SetMissingFolders(std::move(missing), 1);
    } else {
      doc_->SetMissingFolders({}, 0);
      log_.Info(L"watch folder path : no information");
    }
    result = LoadClipInfo(preset);
    if (SUCCEEDED(result) && watcher_ && SUCCEEDED(watcher_->Start())) LoadPresetCondition(preset);
  }
  log_.Info(L"selected preset session elapsed time : %dms", static_cast<int>(tick_() - start));
  return result;
}

// Gives the preset's cached clips and its search folder to the importer named in the folder
// setting. It fails when the store has no clip cache, the load fails or the preset has no folder
// setting, in each case before an importer or the watcher is touched.
HRESULT CContentWnd::LoadClipInfo(IYolCatalogInfo* preset) {
  log_.Info(L"load clip info from db (single preset)");
  const DWORD start = tick_();
  const platform::ComPtr<IYolClipCacheControl> cache = ClipCacheOf(StoreOf(preset).Get());
  if (!cache) return E_NOINTERFACE;
  YolClipInfoList clips;
  if (const HRESULT loaded = cache->LoadCatalogClipInfoList(preset, clips); FAILED(loaded)) return loaded;
  const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset);
  if (!folder) return E_FAIL;
  const GUID importerId = folder->GetImporterGuid() ? *folder->GetImporterGuid() : GUID{};
  for (const auto& importer : parts_.importers) {
    // Only the importer with the preset's id takes the clips; the loop ends after it.
    if (ImporterIdOf(importer.Get()) != importerId) continue;
    std::vector<IYolClipInfo*> array;
    // The pointers are borrowed from clips, which outlives the call. An empty list is passed as a
    // count of 0 with a null pointer.
    for (const auto& clip : clips) array.push_back(clip.Get());
    if (FAILED(importer->RegisterClips(static_cast<ULONG>(array.size()), array.empty() ? nullptr : array.data())))
      log_.Error(L"the importer did not take the stored clips");
    // A refusal is logged and the folder is watched all the same.
    if (FAILED(importer->AddFolder(folder.Get()))) log_.Error(L"the importer did not take the search folder");
    WatchFolder(folder.Get());
    break;
  }
  log_.Info(L"load clip info from db session elapsed time : %dms", static_cast<int>(tick_() - start));
  return S_OK;
}

// Loads several presets with as few calls as possible by grouping them by clip cache and then by
// importer. Four presets of one cache with importers X, X, Y, X make two groups, X with three
// presets and Y with one. That gives two loads if the cache takes several presets at once, and
// four if not.
HRESULT CContentWnd::LoadClipInfoMulti(const std::vector<platform::ComPtr<IYolCatalogInfo>>& presets) {
  log_.Info(L"load clip info from db (multi preset)");
  const DWORD start = tick_();
  struct ImporterGroup {
    GUID importer;
    PresetList presets;
  };
  struct CacheGroup {
    platform::ComPtr<IYolClipCacheControl> cache;
    std::vector<ImporterGroup> importers;
  };
  std::vector<CacheGroup> caches;
  // Presets without a clip cache or a folder setting drop out here, so the loops below can use
  // FolderOf without testing it again.
  for (const auto& preset : presets) {
    platform::ComPtr<IYolClipCacheControl> cache = ClipCacheOf(StoreOf(preset.Get()).Get());
    if (!cache) continue;
    const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset.Get());
    if (!folder) continue;
    // Caches are told apart by their interface pointer, and groups keep the order in which they
    // first appear.
    auto group = std::find_if(caches.begin(), caches.end(), [&](const CacheGroup& g) { return g.cache == cache; });
    // The iterator is taken from insert, because growing the vector makes earlier ones invalid.
    // The importer groups below follow the same pattern.
    if (group == caches.end()) group = caches.insert(caches.end(), CacheGroup{cache, {}});
    const GUID importerId = folder->GetImporterGuid() ? *folder->GetImporterGuid() : GUID{};
    auto byImporter = std::find_if(group->importers.begin(), group->importers.end(),
                                   [&](const ImporterGroup& g) { return g.importer == importerId; });
    if (byImporter == group->importers.end())
      byImporter = group->importers.insert(group->importers.end(), ImporterGroup{importerId, {}});
    byImporter->presets.push_back(preset);
  }
  HRESULT result = S_OK;
  for (const CacheGroup& group : caches) {
    // Declared inside the loop, so one cache's interface is not carried over to the next group.
    platform::ComPtr<IYolClipCacheControl2> multi;
    // A cache without the interface for several presets loads them one by one.
    (void)group.cache->QueryInterface(IID_IYolClipCacheControl2,
                                      reinterpret_cast<void**>(multi.ReleaseAndGetAddressOf()));
    for (const ImporterGroup& byImporter : group.importers) {
      YolClipInfoList clips;
      HRESULT loaded = S_OK;
      // A failed load fails the whole and the loads after it go on; the
      // group's clips are handed on when its last load succeeded.
      const auto keep = [&](HRESULT hr) {
        loaded = hr;
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      };
      if (multi) {
        keep(multi->LoadCatalogClipInfoList(YolCatalogInfoList(byImporter.presets.begin(), byImporter.presets.end()),
                                            clips));
      } else {
        for (const auto& preset : byImporter.presets) {
          // A fresh list for each preset keeps a load from disturbing the clips already gathered.
          YolClipInfoList more;
          keep(group.cache->LoadCatalogClipInfoList(preset.Get(), more));
          clips.insert(clips.end(), more.begin(), more.end());
        }
      }
      // Leaving the group out also leaves its folders out of the importer and the watcher, while
      // the other groups go on.
      if (FAILED(loaded)) continue;
      for (const auto& importer : parts_.importers) {
        if (ImporterIdOf(importer.Get()) != byImporter.importer) continue;
        std::vector<IYolClipInfo*> array;
        for (const auto& clip : clips) array.push_back(clip.Get());
        if (FAILED(importer->RegisterClips(static_cast<ULONG>(array.size()), array.empty() ? nullptr : array.data())))
          log_.Error(L"the importer did not take the stored clips");
        // The group's clips are registered in one call, but each preset brings its own folder, and
        // each is given to both importer and watcher.
        for (const auto& preset : byImporter.presets) {
          const platform::ComPtr<IYolWatchFolderSetting> folder = FolderOf(preset.Get());
          if (FAILED(importer->AddFolder(folder.Get()))) log_.Error(L"the importer did not take a search folder");
          WatchFolder(folder.Get());
        }
        break;
      }
    }
  }
  log_.Info(L"load clip info from db session elapsed time : %dms", static_cast<int>(tick_() - start));
  // One failed load makes the whole result a failure, and SelectRootPreset then neither starts the
  // watcher nor applies a condition.
  return result;
}

// Prefers the preset's own finder conditions and falls back to the general ones in parts_. When
// there are neither, the panel is left as it is. S_FALSE means there is no panel to apply them to.
HRESULT CContentWnd::LoadPresetCondition(IYolCatalogInfo* preset) {
  log_.Info(L"load preset condition");
  if (!parts_.catalogPanel) {
    log_.Info(L"load preset condition end");
    return S_FALSE;
  }
  const DWORD start = tick_();
  platform::ComPtr<IYolCatalogInfoCondition> conditions;
  // A preset that supports conditions but holds none counts as having none, so the fallback
  // applies to it too.
  if (SUCCEEDED(preset->QueryInterface(IID_IYolCatalogInfoCondition,
                                       reinterpret_cast<void**>(conditions.ReleaseAndGetAddressOf()))) &&
      conditions && conditions->GetConditionCount() > 0)
    parts_.catalogPanel->ApplyFinderCondition(conditions.Get());
  else if (parts_.finderConditions)
    parts_.catalogPanel->ApplyFinderCondition(parts_.finderConditions.Get());
  log_.Info(L"load preset condition session elapsed time : %dms", static_cast<int>(tick_() - start));
  return S_OK;
}
