/*
 * Stands in for the folder setting that a browser passes to an importer, with its state held in
 * plain members. Create fills in the path, the subfolder flag and the preset name, and the
 * importer then reads them through the interface. Setters for values that are not kept accept
 * their input and report success, while the matching getters return fixed answers.
 */
#pragma once
// A preset's search folder as the browser hands it to the movie importer.

#include <string>

#include "YolWatchFolderSetting.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class MovieWatchFolder final : public platform::ComObject<IYolWatchFolderSetting> {
 public:
  static platform::ComPtr<MovieWatchFolder> Create(std::wstring path, INT subFolders = 1,
                                                   std::wstring presetName = L"Preset") {
    auto folder = platform::ComPtr<MovieWatchFolder>(new MovieWatchFolder());
    folder->path_ = std::move(path);
    folder->subFolders_ = subFolders;
    folder->catalogName_ = std::move(presetName);
    return folder;
  }

  HRESULT SetCatalogName(LPCWSTR name) override { return Set(catalogName_, name); }
  // The pointer refers to the member's own buffer, so it holds only until the name is set again or
  // the folder is destroyed. The same goes for GetFolderPath.
  LPCWSTR GetCatalogName() override { return catalogName_.c_str(); }
  HRESULT SetCatalogGuid(const GUID* guid) override {
    // Null resets the stored value to the all-zero GUID.
    catalogGuid_ = guid ? *guid : GUID{};
    return S_OK;
  }
  const GUID* GetCatalogGuid() override { return &catalogGuid_; }
  HRESULT SetCatalogInfoManager(IYolCatalogInfoManager*) override { return S_OK; }
  IYolCatalogInfoManager* GetCatalogInfoManager() override { return nullptr; }
  HRESULT SetImporterName(LPCWSTR) override { return S_OK; }
  LPCWSTR GetImporterName() override { return L"Movie File"; }
  HRESULT SetImporterGuid(const GUID*) override { return S_OK; }
  const GUID* GetImporterGuid() override { return &catalogGuid_; }
  HRESULT SetFolderPath(LPCWSTR path) override { return Set(path_, path); }
  LPCWSTR GetFolderPath() override { return path_.c_str(); }
  HRESULT SetUserNamePassword(LPCWSTR, LPCWSTR) override { return S_OK; }
  HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) override {
    // Both pointers are checked before either is written, so a failed call leaves the caller's
    // variables untouched.
    if (!user || !password) return E_POINTER;
    *user = L"";
    *password = L"";
    return S_OK;
  }
  HRESULT SetSearchSubFolder(INT search) override {
    subFolders_ = search;
    return S_OK;
  }
  INT GetSearchSubFolder() override { return subFolders_; }
  HRESULT SetUserEncryptionPassword(LPCWSTR) override { return S_OK; }
  LPCWSTR GetUserEncryptionPassword() override { return L""; }
  HRESULT SetAnalysisPluginName(LPCWSTR) override { return S_OK; }
  LPCWSTR GetAnalysisPluginName() override { return L""; }

  // Used until SetCatalogGuid replaces it. The getters return its address, so a caller holding
  // that pointer sees later changes.
  GUID catalogGuid_ = platform::MakeGuid("1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9");

 private:
  MovieWatchFolder() = default;
  // Copies the text, so the caller's buffer may go away afterwards. Null is stored as an empty
  // string, which keeps the getters from returning null.
  static HRESULT Set(std::wstring& field, LPCWSTR value) {
    field = value ? value : L"";
    return S_OK;
  }

  std::wstring catalogName_;
  std::wstring path_;
  INT subFolders_ = 1;
};
