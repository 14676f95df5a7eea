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

  HRESULT SetCatalogName(LPCWSTR name) override { return SetText(catalogName_, name); }
  LPCWSTR GetCatalogName() override { return catalogName_.c_str(); }
  HRESULT SetCatalogGuid(const GUID* guid) override { return SetGuid(catalogGuid_, guid); }
  const GUID* GetCatalogGuid() override { return &catalogGuid_; }
  HRESULT SetCatalogInfoManager(IYolCatalogInfoManager* manager) override;
  IYolCatalogInfoManager* GetCatalogInfoManager() override { return catalogInfoManager_; }
  HRESULT SetImporterName(LPCWSTR name) override { return SetText(importerName_, name); }
  LPCWSTR GetImporterName() override { return importerName_.c_str(); }
  HRESULT SetImporterGuid(const GUID* guid) override { return SetGuid(importerGuid_, guid); }
  const GUID* GetImporterGuid() override { return &importerGuid_; }
  HRESULT SetFolderPath(LPCWSTR path) override { return SetText(folderPath_, path); }
  LPCWSTR GetFolderPath() override { return folderPath_.c_str(); }
  HRESULT SetUserNamePassword(LPCWSTR user, LPCWSTR password) noexcept override;
  HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) override;
  HRESULT SetSearchSubFolder(INT search) override;
  INT GetSearchSubFolder() override { return searchSubFolder_; }
  HRESULT SetUserEncryptionPassword(LPCWSTR password) override { return SetText(userEncryptionPassword_, password); }
  LPCWSTR GetUserEncryptionPassword() override { return userEncryptionPassword_.c_str(); }
  HRESULT SetAnalysisPluginName(LPCWSTR name) override { return SetText(analysisPluginName_, name); }
  LPCWSTR GetAnalysisPluginName() override { return analysisPluginName_.c_str(); }

 private:
  [[nodiscard]] static HRESULT SetText(std::wstring& field, LPCWSTR text) noexcept;
  [[nodiscard]] static HRESULT SetGuid(GUID& field, const GUID* guid);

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
