#pragma once
// The search-folder setting of a preset behind IYolWatchFolderSetting: a
// plain bag of values, made by CreateWatchFolderSetting. It holds the two
// passwords in clear; the preset store enciphers them in its file.

#include <string>

#include "YolWatchFolderSetting.h"
#include "platform/com/ComObject.h"

// A setting with the defaults: empty texts, all-zero GUIDs, no store,
// sub-folders searched. out is written only on success.
[[nodiscard]] HRESULT CreateWatchFolderSetting(IYolWatchFolderSetting** out);

// A new setting with every value of source, the store pointer included.
[[nodiscard]] HRESULT CopyWatchFolderSetting(IYolWatchFolderSetting* source, IYolWatchFolderSetting** out);

class CWatchFolderSetting final : public platform::ComObject<IYolWatchFolderSetting> {
 public:
  CWatchFolderSetting() = default;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT SetCatalogName(LPCWSTR name) noexcept override { return SetText(catalogName_, name); }
  LPCWSTR GetCatalogName() noexcept override { return catalogName_.c_str(); }
  HRESULT SetCatalogGuid(const GUID* guid) noexcept override { return SetGuid(catalogGuid_, guid); }
  const GUID* GetCatalogGuid() noexcept override { return &catalogGuid_; }
  HRESULT SetCatalogInfoManager(IYolCatalogInfoManager* manager) noexcept override;
  IYolCatalogInfoManager* GetCatalogInfoManager() noexcept override { return catalogInfoManager_; }
  HRESULT SetImporterName(LPCWSTR name) noexcept override { return SetText(importerName_, name); }
  LPCWSTR GetImporterName() noexcept override { return importerName_.c_str(); }
  HRESULT SetImporterGuid(const GUID* guid) noexcept override { return SetGuid(importerGuid_, guid); }
  const GUID* GetImporterGuid() noexcept override { return &importerGuid_; }
  HRESULT SetFolderPath(LPCWSTR path) noexcept override { return SetText(folderPath_, path); }
  LPCWSTR GetFolderPath() noexcept override { return folderPath_.c_str(); }
  HRESULT SetUserNamePassword(LPCWSTR user, LPCWSTR password) noexcept override;
  HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) noexcept override;
  HRESULT SetSearchSubFolder(INT search) noexcept override;
  INT GetSearchSubFolder() noexcept override { return searchSubFolder_; }
  HRESULT SetUserEncryptionPassword(LPCWSTR password) noexcept override {
    return SetText(userEncryptionPassword_, password);
  }
  LPCWSTR GetUserEncryptionPassword() noexcept override { return userEncryptionPassword_.c_str(); }
  HRESULT SetAnalysisPluginName(LPCWSTR name) noexcept override { return SetText(analysisPluginName_, name); }
  LPCWSTR GetAnalysisPluginName() noexcept override { return analysisPluginName_.c_str(); }

 private:
  [[nodiscard]] static HRESULT SetText(std::wstring& field, LPCWSTR text) noexcept;
  [[nodiscard]] static HRESULT SetGuid(GUID& field, const GUID* guid) noexcept;

  std::wstring catalogName_;
  GUID catalogGuid_{};
  IYolCatalogInfoManager* catalogInfoManager_ = nullptr;
  std::wstring importerName_;
  GUID importerGuid_{};
  std::wstring folderPath_;
  std::wstring userName_;
  std::wstring password_;
  INT searchSubFolder_ = 1;
  std::wstring userEncryptionPassword_;
  std::wstring analysisPluginName_;
};
