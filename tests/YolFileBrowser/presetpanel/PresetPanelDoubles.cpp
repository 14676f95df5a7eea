/*
 * Answers store, importer, volume and binding calls from public members that a test fills
 * beforehand and reads afterwards. Presets are real ones made by the product's own factory
 * functions; FakeStore::Create makes the root and favorites through MakePreset, and AddFolder and
 * AddSmart extend the lists that the lookups by index and by name then read. Failures are set up
 * through the same members: an emptied root or favorites, failFolderAt, or bindResult.
 */
#include "PresetPanelDoubles.h"

#include <gtest/gtest.h>

#include "YolFileBrowser/presetpanel/CatalogTreeBuilder.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"

// Failed steps are reported with EXPECT, since the ASSERT macros cannot be used in a function that
// returns a value.
ComPtr<IYolCatalogInfo> MakePreset(const std::wstring& name, INT kind, IYolCatalogInfoManager* owner,
                                   const std::wstring& folder, const GUID* importer) {
  ComPtr<IYolCatalogInfo> preset;
  EXPECT_EQ(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name.c_str(), kind, nullptr, owner), S_OK);
  // An importer alone is enough to get a setting, which then has an empty folder path; with
  // neither path nor importer the preset has no setting at all.
  if (!folder.empty() || importer) {
    ComPtr<IYolWatchFolderSetting> setting;
    EXPECT_EQ(CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(setting->SetFolderPath(folder.c_str()), S_OK);
    if (importer) {
      EXPECT_EQ(setting->SetImporterGuid(importer), S_OK);
      EXPECT_EQ(setting->SetImporterName(L"StoredImporterName"), S_OK);
    }
    EXPECT_EQ(setting->SetUserNamePassword(L"shareUser", L"SharePassw0rd"), S_OK);
    EXPECT_EQ(setting->SetUserEncryptionPassword(L"EncryptPassw0rd"), S_OK);
    EXPECT_EQ(preset->SetWatchFolderSetting(setting.Get()), S_OK);
  }
  return preset;
}

ComPtr<FakeStore> FakeStore::Create(const GUID& clsid, const std::wstring& rootName) {
  ComPtr<FakeStore> store(new FakeStore());
  store->clsid = clsid;
  store->root = MakePreset(rootName, kCatalogTypeLibrary, store.Get());
  store->favorites = MakePreset(L"Favorites", kCatalogKindFavorites, store.Get());
  return store;
}

// With an empty path the preset is listed like any other folder but carries no folder setting.
ComPtr<IYolCatalogInfo> FakeStore::AddFolder(const std::wstring& name, const std::wstring& path) {
  folders.push_back(MakePreset(name, kCatalogTypeUser, this, path));
  return folders.back();
}

// The base preset makes the smart one itself, so unlike the other presets it does not come from
// MakePreset.
ComPtr<IYolCatalogInfo> FakeStore::AddSmart(const std::wstring& name, IYolCatalogInfo* base) {
  ComPtr<IYolCatalogInfo> preset;
  EXPECT_EQ(base->CreateSmartCatalogInfo(name.c_str(), preset.ReleaseAndGetAddressOf()), S_OK);
  smart.push_back(preset);
  return preset;
}

HRESULT FakeStore::GetCatalogInfoManagerClsId(GUID* out) noexcept {
  *out = clsid;
  return S_OK;
}

// The store's class id matters only for the root pictures: 0 and 1 for the local store, 2 and 3
// for any other. An unlisted category gives 0, the same as the local store's open root.
INT FakeStore::GetImageIndex(INT category) noexcept {
  const bool local = clsid == CLSID_YolLocalCatalogInfoManager;
  switch (category) {
    case kImageRootOpen:
      return local ? 0 : 2;
    case kImageRootClosed:
      return local ? 1 : 3;
    case kImageFolderPreset:
      return 4;
    case kImageRemovable:
      return 6;
    case kImageFavorites:
      return 10;
    case kImageSmart:
      return 8;
    default:
      return 0;
  }
}

// Searches folders, then smart presets, then others, and the first match wins. The root and
// favorites are not searched, and on failure the out pointer is left as it was.
HRESULT FakeStore::GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset) noexcept {
  std::vector<ComPtr<IYolCatalogInfo>> all = folders;
  all.insert(all.end(), smart.begin(), smart.end());
  all.insert(all.end(), others.begin(), others.end());
  for (const auto& candidate : all)
    if (PresetNamesEqual(candidate->GetCatalogName(), name)) {
      candidate.CopyTo(preset);
      return S_OK;
    }
  return E_FAIL;
}

HRESULT FakeStore::GetLibraryCatalogInfo(IYolCatalogInfo** preset) noexcept {
  if (!root) return E_FAIL;
  root.CopyTo(preset);
  return S_OK;
}

HRESULT FakeStore::GetFavoritesCatalogInfo(IYolCatalogInfo** preset) noexcept {
  if (!favorites) return E_FAIL;
  favorites.CopyTo(preset);
  return S_OK;
}

// With three folders and failFolderAt at 1, index 0 succeeds while 1 and 2 fail, although the
// count still says three. This lets a test break an enumeration part of the way through.
HRESULT FakeStore::GetUserCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept {
  if (index >= folders.size() || (failFolderAt && index >= *failFolderAt)) return E_INVALIDARG;
  folders[index].CopyTo(preset);
  return S_OK;
}

HRESULT FakeStore::GetSmartCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept {
  if (index >= smart.size()) return E_INVALIDARG;
  smart[index].CopyTo(preset);
  return S_OK;
}

// The preset goes into others, so GetCatalogInfo finds it from now on while the folder and smart
// counts stay the same.
HRESULT FakeStore::AddCatalogInfo(IYolCatalogInfo* preset) noexcept {
  added.push_back(preset->GetCatalogName());
  others.emplace_back(preset);
  return S_OK;
}

// Only the old name is recorded; the presets held by the store do not change.
HRESULT FakeStore::UpdateCatalogInfo(LPCWSTR oldName, IYolCatalogInfo*) noexcept {
  updated.push_back(oldName);
  return S_OK;
}

ComPtr<IYolImporter> FakeImporter::Create(std::wstring name, std::wstring localized, const GUID& id, INT flags) {
  return ComPtr<IYolImporter>(new FakeImporter(std::move(name), std::move(localized), id, flags));
}

HRESULT FakeImporter::GetImporterDesc(IMPORTER_DESC* desc) noexcept {
  *desc = IMPORTER_DESC{name_.c_str(), id_, 0, flags_, localized_.c_str(), L""};
  return S_OK;
}

void FakeVolumes::AddStick(const std::string& mountPoint, const std::string& disk, const std::string& uuid,
                           const std::string& friendlyName, const std::string& serial) {
  MountedVolume volume;
  volume.mountPoint = mountPoint;
  // The volume is the disk's first partition: disk "/dev/sdb" gives "/dev/sdb1". The disk node
  // itself is stored on both the volume and the device, which is what ties the two together.
  volume.deviceNode = disk + "1";
  volume.diskNode = disk;
  volume.uuid = uuid;
  volume.removable = true;
  volume.usb = true;
  volumes.push_back(volume);
  UsbStorageDevice device;
  // The serial ends the instance id and tells sticks apart; the location values below are the same
  // for each stick added.
  device.instanceId = "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + serial;
  device.friendlyName = friendlyName;
  device.location = "usb 1-2";
  device.locationPaths = "pci-0000:00:14.0-usb-0:2:1.0";
  device.diskNodes = {disk};
  devices.push_back(device);
}

// No entry gives nullopt, which differs from a preset bound to an empty string.
std::optional<std::wstring> MemoryVolumeBindings::BoundVolume(const GUID& preset) {
  const auto found = bound.find(platform::GuidToString(preset));
  if (found == bound.end()) return std::nullopt;
  return found->second;
}

// A second successful Bind for the same preset replaces its volume; when bindResult is a failure,
// an earlier binding stays.
HRESULT MemoryVolumeBindings::Bind(const GUID& preset, const std::wstring& volumeUuid) {
  if (SUCCEEDED(bindResult)) bound[platform::GuidToString(preset)] = volumeUuid;
  return bindResult;
}
