/*
 * Keeps a search folder's settings in plain members, which the interface's setters and getters
 * share. Text settings go through one helper, Set, and come back as pointers into the stored
 * strings. Some setters succeed without keeping anything: the importer GUID, the user name with
 * its password, and the analysis plug-in name.
 */
#pragma once
// A preset's search folder as the browser hands it to an importer: preset
// "Preset" with a fixed GUID, no password; the setters change any of it.

#include <string>

#include "YolWatchFolderSetting.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeWatchFolder final : public platform::ComObject<IYolWatchFolderSetting> {
 public:
  // The path and the subfolder switch are filled in after construction; the other settings keep
  // their defaults until a setter is called.
  static platform::ComPtr<FakeWatchFolder> Create(std::wstring path, INT subFolders = 1) {
    auto folder = platform::ComPtr<FakeWatchFolder>(new FakeWatchFolder());
    folder->path_ = std::move(path);
    folder->subFolders_ = subFolders;
    return folder;
  }

  HRESULT SetCatalogName(LPCWSTR name) noexcept override { return Set(catalogName_, name); }
  // The pointer is into the member string, so a later SetCatalogName may invalidate it. The other
  // getters of stored text work the same way.
  LPCWSTR GetCatalogName() noexcept override { return catalogName_.c_str(); }
  HRESULT SetCatalogGuid(const GUID* guid) noexcept override {
    // Null resets the GUID to all zeros, not to the preset's default.
    catalogGuid_ = guid ? *guid : GUID{};
    return S_OK;
  }
  const GUID* GetCatalogGuid() noexcept override { return &catalogGuid_; }
  HRESULT SetCatalogInfoManager(IYolCatalogInfoManager* manager) noexcept override {
    // A raw pointer, kept without taking a reference: the test has to keep the manager alive for
    // as long as it may be fetched from here.
    manager_ = manager;
    return S_OK;
  }
  IYolCatalogInfoManager* GetCatalogInfoManager() noexcept override { return manager_; }
  HRESULT SetImporterName(LPCWSTR name) noexcept override { return Set(importerName_, name); }
  LPCWSTR GetImporterName() noexcept override { return importerName_.c_str(); }
  HRESULT SetImporterGuid(const GUID*) noexcept override { return S_OK; }
  // Answers with the catalog GUID, so SetCatalogGuid changes both answers while SetImporterGuid
  // changes neither.
  const GUID* GetImporterGuid() noexcept override { return &catalogGuid_; }
  HRESULT SetFolderPath(LPCWSTR path) noexcept override { return Set(path_, path); }
  LPCWSTR GetFolderPath() noexcept override { return path_.c_str(); }
  HRESULT SetUserNamePassword(LPCWSTR, LPCWSTR) noexcept override { return S_OK; }
  HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) noexcept override {
    // Both pointers are checked before either is written, so E_POINTER leaves the caller's
    // variables untouched.
    if (!user || !password) return E_POINTER;
    *user = L"";
    *password = L"";
    return S_OK;
  }
  HRESULT SetSearchSubFolder(INT search) noexcept override {
    subFolders_ = search;
    return S_OK;
  }
  INT GetSearchSubFolder() noexcept override { return subFolders_; }
  // Unlike the user name and password above, this password is stored and can be read back.
  HRESULT SetUserEncryptionPassword(LPCWSTR password) noexcept override { return Set(password_, password); }
  LPCWSTR GetUserEncryptionPassword() noexcept override { return password_.c_str(); }
  HRESULT SetAnalysisPluginName(LPCWSTR) noexcept override { return S_OK; }
  LPCWSTR GetAnalysisPluginName() noexcept override { return L""; }

 private:
  FakeWatchFolder() = default;
  static HRESULT Set(std::wstring& field, LPCWSTR value) {
    // Null is stored as empty text, because assigning a null pointer to a std::wstring is
    // undefined behaviour.
    field = value ? value : L"";
    return S_OK;
  }

  std::wstring catalogName_ = L"Preset";
  GUID catalogGuid_ = platform::MakeGuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  IYolCatalogInfoManager* manager_ = nullptr;
  std::wstring importerName_;
  std::wstring path_;
  std::wstring password_;
  INT subFolders_ = 1;
};
