// The content window's preset and tool commands: add, edit and delete a
// preset, presets from dropped folders, the search folder, the finder's
// condition as a preset, re-analysis of a preset, and the options and
// editor programs.

#include <ctime>

#include "YolBrowserPlugin.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ClipCommandSteps.h"
#include "YolFileBrowser/contentwnd/ContentWndStrings.h"
#include "YolFileBrowser/copy/CClipCopyManager.h"
#include "YolFileBrowser/dialogs/CDlgAddCatalog.h"
#include "YolFileBrowser/dialogs/CDlgInputSmartCatalog.h"
#include "YolFileBrowser/finder/CFinderBaseView.h"
#include "YolFileBrowser/finder/CFinderFrameView.h"
#include "YolFileBrowser/optionpages/ShowBrowserOptionsDialog.h"
#include "YolFileBrowser/player/PlayerLauncher.h"
#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"
#include "YolFileBrowser/presetpanel/CClipFolderDropTarget.h"
#include "YolFileBrowser/shellbase/FrameMessages.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "common/files/NetworkPaths.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/DocumentOpener.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Module.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

constexpr INT kCredentialsFeature = 14;
constexpr INT kEncryptionPasswordFeature = 4;
constexpr INT kAnalysisPluginFeature = 18;
constexpr wchar_t kNewPresetName[] = L"New preset";
constexpr wchar_t kReanalysisQuestion[] =
    L"If the clip is analyzed again, all information such as labels, comments, and additional still image "
    L"information will be lost. \nDo you want to continue?";
constexpr wchar_t kNetworkPresetQuestion[] =
    L"A folder on the network was specified. \nDo you want to register this folder as a network share preset?";
constexpr wchar_t kEditorFailed[] = L"Failed to start the information file editor";
constexpr wchar_t kErrorCaption[] = L"Error";

// tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and months
// from 1, hence the two additions. The milliseconds stay 0, as time() has whole seconds only.
SYSTEMTIME LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
  return time;
}

ComPtr<IYolCatalogInfoManager> StoreOf(IYolCatalogInfo* preset) {
  ComPtr<IYolCatalogInfoManager> store;
  if (preset) (void)preset->GetCatalogInfoManager(store.ReleaseAndGetAddressOf());  // null without one
  return store;
}

GUID ClassIdOf(IYolCatalogInfoManager* store) {
  GUID clsid{};
  if (store) (void)store->GetCatalogInfoManagerClsId(&clsid);  // a place is given
  return clsid;
}

// The overload with an error code makes an unreadable or vanished path count as no folder instead
// of throwing.
bool IsFolder(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(platform::WideToUtf8(path), error);
}

// The editor program beside the browser core.
std::filesystem::path EditorPath(IYolProductBrowserSetting* product) {
  const LPCWSTR name = product ? product->GetEditorExeName() : nullptr;
  if (!name || !*name) return {};
  // Only a plain file name: the editor is never looked for outside the program folder.
  const std::filesystem::path file(platform::WideToUtf8(name));
  // has_parent_path catches "tools/edit" as well as an absolute path. "." and ".." have no parent
  // path and need their own comparison. The empty result means "no editor" to both callers.
  if (file.has_parent_path() || file == "." || file == "..") return {};
  return platform::ProgramFolder() / file;
}

}  // namespace

HRESULT CContentWnd::AddPresetForFolder(const std::wstring& name, const std::wstring& folder,
                                        IYolCatalogInfoManager* store, std::wstring& newName) {
  ComPtr<IYolWatchFolderSetting> setting;
  if (FAILED(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf())) || !setting ||
      FAILED(setting->SetFolderPath(folder.c_str())))
    return E_FAIL;
  const auto feature = [this](INT id) -> BOOL {
    return parts_.product && parts_.product->IsFeatureEnabled(id) ? TRUE : FALSE;
  };
  std::vector<IYolImporter*> importers;
  for (const auto& importer : parts_.importers) importers.push_back(importer.Get());
  CDlgAddCatalog dialog(parts_.log.Get(), parts_.settings, TRUE, feature(kCredentialsFeature),
                        feature(kEncryptionPasswordFeature), feature(kAnalysisPluginFeature), &name, setting.Get(),
                        importers, store);
  if (dialog.DoModal() != IDOK) return E_ABORT;
  newName = dialog.GetPresetName();
  log_.Info(L"new catalog added : %s", newName.c_str());
  const SYSTEMTIME now = LocalNow();
  ComPtr<IYolCatalogInfo> preset;
  const HRESULT hr = CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), newName.c_str(), kCatalogTypeUser, &now, store);
  if (FAILED(hr)) return hr;
  if (HRESULT set = preset->SetWatchFolderSetting(setting.Get()); FAILED(set)) return set;
  return store->AddCatalogInfo(preset.Get());
}

// Passes null to the panel for what is not given: no class id without a store, no name for an
// empty one. Deletion uses the first, re-analysis both.
void CContentWnd::RebuildPresetTree(IYolCatalogInfoManager* store, const std::wstring& presetName) {
  if (!parts_.catalogPanel) return;
  const GUID clsid = ClassIdOf(store);
  parts_.catalogPanel->UpdateCatalogTree(store ? &clsid : nullptr, presetName.empty() ? nullptr : presetName.c_str());
}

void CContentWnd::OnAddPreset() {
  log_.Info(L"add catalog");
  // A new preset goes to the store of the selected preset, and to the local store only while
  // nothing is selected.
  const ComPtr<IYolCatalogInfoManager> store = selected_ ? StoreOf(selected_.Get()) : parts_.localStore;
  if (!store) return;
  std::wstring newName;
  if (SUCCEEDED(AddPresetForFolder(kNewPresetName, L"", store.Get(), newName)) && !newName.empty())
    RebuildPresetTree(store.Get(), newName);
}

void CContentWnd::OnEditPreset() {
  if (!selected_ || (selected_->GetCatalogType() & kCatalogTypeMask) == kCatalogTypeLibrary) return;
  const ComPtr<IYolCatalogInfoManager> store = StoreOf(selected_.Get());
  ComPtr<IYolCatalogInfo> preset;
  ComPtr<IYolWatchFolderSetting> setting;
  if (!store || FAILED(store->GetCatalogInfo(selected_->GetCatalogName(), preset.ReleaseAndGetAddressOf())) ||
      FAILED(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())) || !setting)
    return;
  const auto feature = [this](INT id) -> BOOL {
    return parts_.product && parts_.product->IsFeatureEnabled(id) ? TRUE : FALSE;
  };
  std::vector<IYolImporter*> importers;
  for (const auto& importer : parts_.importers) importers.push_back(importer.Get());
  const std::wstring oldName = preset->GetCatalogName();
  CDlgAddCatalog dialog(parts_.log.Get(), parts_.settings, FALSE, feature(kCredentialsFeature),
                        feature(kEncryptionPasswordFeature), feature(kAnalysisPluginFeature), &oldName, setting.Get(),
                        importers, store.Get());
  if (dialog.DoModal() != IDOK) return;
  const std::wstring newName = dialog.GetPresetName();
  if (newName != oldName) {
    if (FAILED(preset->SetCatalogName(newName.c_str()))) return;
    log_.Info(L"catalog name changed : [new] %s [old] %s", newName.c_str(), oldName.c_str());
  }
  if (FAILED(store->UpdateCatalogInfo(oldName.c_str(), preset.Get()))) {
    log_.Error(L"catalog not updated : %s", oldName.c_str());
    return;
  }
  RebuildPresetTree(store.Get(), newName);
}

void CContentWnd::OnDeletePreset() {
  log_.Info(L"delete catalog");
  if (!selected_) return;
  const INT kind = selected_->GetCatalogType();
  if (kind == kCatalogTypeLibrary || (kind & kCatalogFavoriteFlag)) return;
  const std::wstring name = selected_->GetCatalogName();
  const std::wstring question = platform::FormatWide(L"This will delete preset \"%s\". Are you sure?", name.c_str());
  if (AskClipQuestion(question) != IDYES) {
    log_.Info(L"delete catalog cancelled");
    return;
  }
  log_.Info(L"do delete catalog");
  const std::wstring neighbour = parts_.catalogPanel ? parts_.catalogPanel->GetNeighbourPresetName(name) : L"";
  const ComPtr<IYolCatalogInfoManager> store = StoreOf(selected_.Get());
  if (!store || FAILED(store->DeleteCatalogInfo(name.c_str()))) {
    log_.Error(L"catalog not deleted : %s", name.c_str());
    return;
  }
  selected_.Reset();
  log_.Info(L"catalog deleted : %s", name.c_str());
  RebuildPresetTree(nullptr, neighbour);
}

void CContentWnd::OnOpenSearchFolder() {
  log_.Info(L"open watch folder");
  ComPtr<IYolWatchFolderSetting> setting;
  if (!selected_ || FAILED(selected_->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())) || !setting) return;
  const LPCWSTR folder = setting->GetFolderPath();
  // A folder that has been removed or is not mounted fails the check, and the command then does
  // nothing.
  if (folder && IsFolder(folder)) platform::ui::OpenDocument(folder);
}

// Adds one preset for each dropped folder, with one dialog per folder, and skips plain files.
// Nothing is accepted while the content is busy. The drop list behind wParam is only read here.
LRESULT CContentWnd::OnDropFiles(WPARAM wParam, LPARAM) {
  const auto* drop = reinterpret_cast<const DropFileList*>(wParam);
  if (!drop || OnQueryContentBusy()) return 0;
  log_.Info(L"file dropped");
  std::vector<std::wstring> folders;
  bool uncDropped = false;
  for (const std::wstring& path : drop->paths) {
    log_.Info(L"dropped file : %s", path.c_str());
    if (!IsFolder(path)) continue;
    std::wstring folder = path;
    // A path on a remote drive is turned into its UNC form before the test below, so that such a
    // drop also leads to the network question.
    if (IsRemoteDrivePath(path)) folder = GetUncPath(path);
    // Both spellings of a UNC prefix count, "//server/share" and "\\server\share".
    uncDropped = uncDropped || folder.rfind(L"//", 0) == 0 || folder.rfind(L"\\\\", 0) == 0;
    folders.push_back(folder);
  }
  if (folders.empty()) return 0;
  ComPtr<IYolCatalogInfoManager> store = parts_.localStore;
  // Asked once for the whole drop. After "yes" all folders go to the network store, the local ones
  // of a mixed drop included; otherwise all stay with the local store.
  if (uncDropped && parts_.networkStore && parts_.networkStore->IsOpen()) {
    log_.Info(L"%s", kNetworkPresetQuestion);
    if (ShowCenteredMessageBox(platform::ui::HandleOf(this), kNetworkPresetQuestion,
                               ContentWndString(kStringContentConfirm), MB_YESNO | MB_ICONQUESTION) == IDYES)
      store = parts_.networkStore;
  }
  std::wstring lastAdded;
  for (const std::wstring& folder : folders) {
    std::wstring newName;
    // Cancelling one dialog ends the whole series. If the second of three folders is cancelled,
    // the first preset stays, the third is not offered, and the tree is rebuilt with the first
    // one's name.
    if (FAILED(AddPresetForFolder(PresetNameForFolder(folder), folder, store.Get(), newName))) break;
    lastAdded = newName;
  }
  if (!lastAdded.empty()) RebuildPresetTree(store.Get(), lastAdded);
  return 0;
}

LRESULT CContentWnd::OnFinderConditionRegister(WPARAM, LPARAM) {
  log_.Info(L"OnFinderConditionRegister");
  if (!selected_) return 0;
  const ComPtr<IYolCatalogInfoManager> store = StoreOf(selected_.Get());
  if (!store) return 0;
  CDlgInputSmartCatalog dialog(parts_.log.Get(), store.Get(), selected_->GetCatalogName());
  if (dialog.DoModal() != IDOK) return 0;
  ComPtr<IYolCatalogInfo> smart;
  if (FAILED(selected_->CreateSmartCatalogInfo(dialog.GetName().c_str(), smart.ReleaseAndGetAddressOf())) || !smart ||
      !parts_.catalogPanel)
    return 0;
  CCatalogPanelView* panelView = parts_.catalogPanel->View();
  if (auto conditions = QueryAs<IYolCatalogInfoCondition>(smart.Get())) {
    if (panelView && panelView->Finder() && panelView->Finder()->BaseView())
      panelView->Finder()->BaseView()->SaveConditions(conditions.Get());
    if (FAILED(store->AddCatalogInfo(smart.Get()))) {
      log_.Error(L"smart catalog not added : %s", smart->GetCatalogName());
      return 0;
    }
  }
  RebuildPresetTree(store.Get(), smart->GetCatalogName());
  if (panelView)
    platform::ui::PostMessage(platform::ui::HandleOf(panelView), WM_COMMAND, CCatalogPanelView::kSearchHeaderId, 0);
  return 0;
}

void CContentWnd::OnRestartPresetAnalysis() {
  log_.Info(L"reparse catalog");
  if (AskClipQuestion(kReanalysisQuestion) != IDYES) {
    log_.Info(L"reparse catalog cancelled");
    return;
  }
  log_.Info(L"reparse catalog start");
  StopBackgroundWork();
  const ClipList clips = CollectAllImporterClips();
  if (FAILED(DeleteClipsFromCache({selected_.Get(), &unreachable_}, clips)))
    log_.Warn(L"the clip cache kept clips of the preset");
  SetPresetParseDone(0);
  if (currentView_ && doc_ && doc_->clips) currentView_->DeleteThumbnailFiles(*doc_->clips);
  for (const auto& importer : parts_.importers) importer->ClearClips();
  if (doc_) doc_->ClearClipList();
  RebuildPresetTree(nullptr, L"");
  ReloadLabelSettings();
  PostToSelf(WM_CHECK_IMPORTER_START, 0);
  log_.Info(L"reparse catalog end");
}

void CContentWnd::OnBrowserOptions() {
  log_.Info(L"Browser option dialog open");
  StopBackgroundWork();
  // A lost network store has been told; the options open for the local one.
  (void)CheckNetworkStore();
  ReloadLabelSettings();
  const int answer = ShowBrowserOptionsDialog(
      this, parts_.log.Get(), parts_.product.Get(), parts_.settings, parts_.columnTable.Get(), parts_.exporters,
      parts_.plugin.Get(), parts_.importers, parts_.localStore.Get(), selected_.Get(), parts_.networkStore.Get());
  if (answer == IDOK) {
    log_.Info(L"option dialog 'OK' close");
    if (currentView_) currentView_->RefreshClips();
    RefreshFinderItems();
    RefreshTargetPanel();
    if (parts_.networkLabels && parts_.networkStore && parts_.networkStore->IsOpen() &&
        FAILED(parts_.networkLabels->SaveLabelInfo(*parts_.settings)))
      log_.Error(L"labels not stored in the network store");
    if (parts_.localLabels && FAILED(parts_.localLabels->SaveLabelInfo(*parts_.settings)))
      log_.Error(L"labels not stored in the local store");
    // The plug-in's own settings are its business.
    if (auto plugin = QueryAs<IYolBrowserPlugin>(parts_.plugin.Get())) (void)plugin->OptionsApplied();
    for (const auto& importer : parts_.importers) {
      if (auto reader = QueryAs<IYolImporter3>(importer.Get())) {
        reader->SetFileReaderType(parts_.settings->GetParseFileReaderType());
        reader->SetFileReaderUseIndexMode(parts_.settings->GetParseFileReaderUseIndexMode());
      }
      if (auto seek = QueryAs<IYolImporter4>(importer.Get()))
        seek->SetFileReaderUseTimeBasedSeek(parts_.settings->GetParseFileReaderUseTimeBasedSeek());
    }
    ApplyIdleLogoutSetting();
  } else {
    log_.Info(L"Browser option dialog 'Cancel' close");
  }
  PostToMain(WM_UPDATE_PRESET_TREE);
}

void CContentWnd::OnPlayerOptions() {
  log_.Info(L"Player option dialog open");
  StopBackgroundWork();
  ComPtr<IYolPlayerLauncher> launcher;
  HRESULT hr = CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), parts_.settings, parts_.log.Get(),
                                           parts_.product.Get(), parts_.playerSetting.Get());
  if (SUCCEEDED(hr) && launcher) hr = launcher->ShowPlayerSettings(mainWindow_, FALSE);
  if (FAILED(hr)) log_.Error(L"Player option dialog not opened : %08x", static_cast<UINT>(hr));
  PostToMain(WM_UPDATE_PRESET_TREE);
}

void CContentWnd::OnLaunchEditor() {
  log_.Info(L"hdx edit open");
  StopBackgroundWork();
  // A lost network store has been told; the editor starts all the same.
  (void)CheckNetworkStore();
  const std::filesystem::path editor = EditorPath(parts_.product.Get());
  if (editor.empty() || !StartProgram(editor)) {
    log_.Error(L"%s", kEditorFailed);
    ShowCenteredMessageBox(platform::ui::HandleOf(this), kEditorFailed, kErrorCaption, MB_OK | MB_ICONERROR);
  }
  PostToMain(WM_UPDATE_PRESET_TREE);
}

// The first call decides, so the product setting has to be in place by then: without it EditorPath
// is empty and the command stays disabled. A program installed or removed later changes nothing
// here, but OnLaunchEditor works out the path anew and reports a failure.
bool CContentWnd::OnUpdateLaunchEditor() {
  // Asked once; the answer holds for the life of the process.
  static const bool present = [this] {
    std::error_code error;
    const std::filesystem::path editor = EditorPath(parts_.product.Get());
    return !editor.empty() && std::filesystem::is_regular_file(editor, error);
  }();
  return present;
}
