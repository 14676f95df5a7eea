// The frame's stores: the local and network preset stores with the
// plug-in's, and the label stores.
#include "YolBrowserPlugin.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "YolFileBrowser/shellbase/BrowserShellStrings.h"
#include "common/files/CNetConnector.h"
#include "common/ui/CenteredMessageBox.h"

namespace {

constexpr INT kFeatureNetworkShare = 2;

// Constructing a std::wstring from a null pointer is undefined, so null becomes an empty string.
std::wstring Text(const wchar_t* text) { return text ? text : L""; }

}  // namespace

void CMainFrame::CreateCatalogStores() {
  const CatalogInfoManagerArguments local{CLSID_YolLocalCatalogInfoManager, Text(product_->GetDataFolder()),
                                          BrowserShellString(kStringLibrary), BrowserShellString(kStringFavorites),
                                          Text(product_->GetBrowserThumbnailFolder())};
  StoreFilesSetAside setAside;
  const HRESULT made = CreateCatalogInfoManager(localStore_.ReleaseAndGetAddressOf(), local, log_.Get(), &setAside);
  ReportFilesSetAside(setAside);
  if (FAILED(made)) {
    // The panels and the content window need a store to show; the
    // placeholder answers every query with a failure.
    log_.Error(L"CreateCatalogInfoManager() failed : 0x%08x", static_cast<unsigned>(made));
    if (const HRESULT placeholder =
            CreateDummyCatalogInfoManager(localStore_.ReleaseAndGetAddressOf(), local, log_.Get());
        FAILED(placeholder))
      log_.Error(L"CreateDummyCatalogInfoManager() failed : 0x%08x", static_cast<unsigned>(placeholder));
  }

  if (product_->IsFeatureEnabled(kFeatureNetworkShare) && settings_->GetNetworkShareEnable()) {
    log_.Info(L"network sharing enabled");
    std::wstring folder, userName, password;
    const HRESULT read = settings_->GetNetworkShareAccount(folder, userName, password);
    // The share is not tried with a password that was never read.
    if (FAILED(read)) log_.Error(L"network share account cannot be read : 0x%08x", static_cast<unsigned>(read));
    if (SUCCEEDED(read) && CheckNetworkAccess(folder, userName, password)) {
      const CatalogInfoManagerArguments network{CLSID_YolNetworkCatalogInfoManager, folder,
                                                BrowserShellString(kStringNetwork),
                                                BrowserShellString(kStringFavorites), folder + L"/Thumbnail"};
      const HRESULT shared =
          CreateCatalogInfoManager(networkStore_.ReleaseAndGetAddressOf(), network, log_.Get(), &setAside);
      ReportFilesSetAside(setAside);
      if (FAILED(shared))
        if (const HRESULT placeholder =
                CreateDummyCatalogInfoManager(networkStore_.ReleaseAndGetAddressOf(), network, log_.Get());
            FAILED(placeholder))
          log_.Error(L"CreateDummyCatalogInfoManager() failed : 0x%08x", static_cast<unsigned>(placeholder));
    }
  }

  if (auto catalogs = platform::QueryAs<IYolPluginCatalogs>(plugin_.object.Get())) {
    const INT count = catalogs->GetCount();
    for (INT i = 0; i < count; ++i) {
      platform::ComPtr<IYolCatalogInfoManager> store;
      if (SUCCEEDED(catalogs->GetCatalog(i, store.ReleaseAndGetAddressOf())) && store)
        pluginStores_.push_back(std::move(store));
    }
  }
}

void CMainFrame::ReportFilesSetAside(const StoreFilesSetAside& setAside) {
  const std::pair<UINT, const std::wstring*> stores[] = {{kStringPresetStoreSetAside, &setAside.presets},
                                                         {kStringClipCacheSetAside, &setAside.clipCache}};
  for (const auto& [text, path] : stores) ReportFileSetAside(text, *path);
}

void CMainFrame::ReportFileSetAside(UINT text, const std::wstring& path) {
  if (path.empty()) return;
  ShowCenteredMessageBox(platform::ui::HandleOf(this), BrowserShellString(text, path), BrowserShellString(kStringError),
                         MB_OK | MB_ICONWARNING);
}

// Returns true without any test when there is no user name, so a missing folder shows only when
// the store is created. With a name, the connector decides, and a failure is shown in a box. The
// log line masks the password.
bool CMainFrame::CheckNetworkAccess(const std::wstring& folder, const std::wstring& userName,
                                    const std::wstring& password) {
  log_.Info(L"check network share folder : %s, username : %s, password : xxxxxx", folder.c_str(), userName.c_str());
  if (userName.empty()) {
    log_.Info(L"no username. maybe access free shared folder, or alreday connected?");
    return true;
  }
  if (SUCCEEDED(CNetConnector(log_.Get(), userName, password).CheckAccess(folder))) return true;
  log_.Warn(L"network connection failed");
  ShowCenteredMessageBox(platform::ui::HandleOf(this), BrowserShellString(kStringNetworkAccessFailed),
                         BrowserShellString(kStringError), MB_OK | MB_ICONERROR);
  return false;
}

void CMainFrame::CreateLabelStores() {
  localLabels_ = std::make_shared<CLabelSetting>(log_.Get());
  OpenLabelStore(*localLabels_, Text(product_->GetDataFolder()));

  if (!networkStore_ || !settings_->GetNetworkShareEnable()) return;
  std::wstring folder, userName, password;
  if (FAILED(settings_->GetNetworkShareAccount(folder, userName, password))) return;
  networkLabels_ = std::make_shared<CLabelSetting>(log_.Get());
  OpenLabelStore(*networkLabels_, folder);
}

void CMainFrame::OpenLabelStore(CLabelSetting& store, const std::wstring& folder) {
  const HRESULT opened = store.Open(folder.c_str());
  ReportFileSetAside(kStringLabelStoreSetAside, store.FileSetAside());
  // Labels that cannot be read keep the titles and colours of the settings.
  if (SUCCEEDED(opened)) (void)store.LoadLabelInfo(*settings_);
}
