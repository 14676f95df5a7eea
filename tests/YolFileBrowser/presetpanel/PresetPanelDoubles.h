#pragma once
// Stores, importers, volumes and bindings for the preset panel's tests: a
// store that hands out the presets the test gives it and records what is
// added and updated, importers that only describe themselves, block devices
// and USB sticks of the test's own, and bindings held in memory.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "IdleImporter.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/presetpanel/RemovableVolumeBindings.h"
#include "YolImporter.h"
#include "common/files/VolumeProvider.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

using platform::ComPtr;

// A preset of the store's own (owner set), with a folder setting when a
// path is given.
ComPtr<IYolCatalogInfo> MakePreset(const std::wstring& name, INT kind, IYolCatalogInfoManager* owner,
                                   const std::wstring& folder = L"", const GUID* importer = nullptr);

class FakeStore final : public platform::ComObject<IYolCatalogInfoManager> {
 public:
  static ComPtr<FakeStore> Create(const GUID& clsid, const std::wstring& rootName);

  GUID clsid;
  bool open = true;
  ComPtr<IYolCatalogInfo> root;
  std::vector<ComPtr<IYolCatalogInfo>> folders;
  ComPtr<IYolCatalogInfo> favorites;
  std::vector<ComPtr<IYolCatalogInfo>> smart;
  // Found by GetCatalogInfo besides the presets above (stored drive presets).
  std::vector<ComPtr<IYolCatalogInfo>> others;
  std::vector<std::wstring> added;
  std::vector<std::wstring> updated;
  // The folder preset index from which GetUserCatalogInfo fails.
  std::optional<ULONG> failFolderAt;

  ComPtr<IYolCatalogInfo> AddFolder(const std::wstring& name, const std::wstring& path = L"");
  ComPtr<IYolCatalogInfo> AddSmart(const std::wstring& name, IYolCatalogInfo* base);

  HRESULT GetCatalogInfoManagerClsId(GUID* out) noexcept override;
  INT IsOpen() noexcept override { return open ? 1 : 0; }
  void CloseIfFileMissing() noexcept override {}
  INT GetImageIndex(INT category) noexcept override;
  HRESULT IsCatalogNameExistsIgnoreCase(LPCWSTR, BOOL*) noexcept override { return E_NOTIMPL; }
  HRESULT GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset) noexcept override;
  HRESULT GetLibraryCatalogInfo(IYolCatalogInfo** preset) noexcept override;
  HRESULT GetFavoritesCatalogInfo(IYolCatalogInfo** preset) noexcept override;
  ULONG GetUserCatalogInfoCount() noexcept override { return static_cast<ULONG>(folders.size()); }
  HRESULT GetUserCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept override;
  ULONG GetRemovableCatalogInfoCount() noexcept override { return 0; }
  HRESULT GetRemovableCatalogInfo(ULONG, IYolCatalogInfo**) noexcept override { return E_INVALIDARG; }
  ULONG GetSmartCatalogInfoCount() noexcept override { return static_cast<ULONG>(smart.size()); }
  HRESULT GetSmartCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept override;
  HRESULT SortUserCatalogInfo(ULONG, const LPCWSTR*) noexcept override { return E_NOTIMPL; }
  HRESULT AddCatalogInfo(IYolCatalogInfo* preset) noexcept override;
  HRESULT UpdateCatalogInfo(LPCWSTR oldName, IYolCatalogInfo* preset) noexcept override;
  HRESULT DeleteCatalogInfo(LPCWSTR) noexcept override { return E_NOTIMPL; }
  HRESULT ResetParseStatus() noexcept override { return S_OK; }
  HRESULT GetSaveStillSetting(IYolSaveStillSetting**) noexcept override { return E_NOTIMPL; }
};

class FakeImporter final : public IdleImporter<> {
 public:
  static ComPtr<IYolImporter> Create(std::wstring name, std::wstring localized, const GUID& id, INT flags = 0);

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override;

 private:
  FakeImporter(std::wstring name, std::wstring localized, const GUID& id, INT flags)
      : name_(std::move(name)), localized_(std::move(localized)), id_(id), flags_(flags) {}
  std::wstring name_;
  std::wstring localized_;
  GUID id_;
  INT flags_;
};

class FakeVolumes final : public VolumeProvider {
 public:
  std::vector<MountedVolume> volumes;
  std::vector<UsbStorageDevice> devices;
  int error = 0;

  // A USB stick with one volume mounted at mountPoint.
  void AddStick(const std::string& mountPoint, const std::string& disk, const std::string& uuid,
                const std::string& friendlyName, const std::string& serial);

  std::vector<MountedVolume> MountedVolumes() override { return volumes; }
  std::vector<UsbStorageDevice> UsbStorageDevices(int& errorOut) override {
    errorOut = error;
    return devices;
  }
};

class MemoryVolumeBindings final : public RemovableVolumeBindings {
 public:
  std::map<std::wstring, std::wstring> bound;
  // What Bind answers; a failure stores nothing.
  HRESULT bindResult = S_OK;

  std::optional<std::wstring> BoundVolume(const GUID& preset) override;
  HRESULT Bind(const GUID& preset, const std::wstring& volumeUuid) override;
};
