#include "YolFileBrowser/presetpanel/RemovableDrivePresets.h"

#include "YolFileBrowser/presetpanel/PresetTipText.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "common/files/RemovableDrives.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// The mount point must match exactly; a trailing slash on one side only means no match.
std::optional<MountedVolume> VolumeAt(VolumeProvider& volumes, const std::wstring& drive) {
  const std::string mountPoint = platform::WideToUtf8(drive);
  for (MountedVolume& volume : volumes.MountedVolumes())
    if (volume.mountPoint == mountPoint) return std::move(volume);
  return std::nullopt;
}

// Attempt 1 is the bare label, attempt 2 adds " (2)", and so on.
std::wstring NameCandidate(const std::wstring& label, int attempt) {
  return attempt == 1 ? label : platform::FormatWide(L"%s (%d)", label.c_str(), attempt);
}

// Compares the whole type without the mask, so a preset with the smart or favourites flag does not
// pass.
bool IsRemovableDrivePreset(IYolCatalogInfo* preset) { return preset->GetCatalogType() == kCatalogTypeRemovable; }

std::wstring FolderOfDrive(const std::wstring& drive) { return drive.ends_with(L'/') ? drive : drive + L"/"; }

}  // namespace

// Uses the last part of the instance id as the serial, after dropping trailing separators:
// "A/B/123/" gives "123", and the label reads "Stick [123] (/media/x)". The label is also the name
// under which the store is searched, so a changed format would no longer find presets saved
// earlier.
std::wstring RemovableDriveLabel(const std::wstring& friendlyName, const std::wstring& instanceId,
                                 const std::wstring& drive) {
  std::wstring id = instanceId;
  while (!id.empty() && (id.back() == L'/' || id.back() == L'\\')) id.pop_back();
  const size_t cut = id.find_last_of(L"/\\");
  const std::wstring serial = cut == std::wstring::npos ? id : id.substr(cut + 1);
  if (serial.empty()) return platform::FormatWide(L"%s (%s)", friendlyName.c_str(), drive.c_str());
  return platform::FormatWide(L"%s [%s] (%s)", friendlyName.c_str(), serial.c_str(), drive.c_str());
}

RemovableDrivePresets::RemovableDrivePresets(RemovableVolumeBindings& bindings, ForeignVolumeQuestion question,
                                             PresetClock clock, IJovLogWriter* log)
    : bindings_(bindings), question_(std::move(question)), clock_(std::move(clock)), log_(log) {}

std::optional<RemovableDriveEntry> RemovableDrivePresets::EntryFor(const std::wstring& drive, VolumeProvider& volumes,
                                                                   IYolCatalogInfoManager* localStore,
                                                                   const ImporterList& importers) {
  if (drive.empty() || drive.front() != L'/') {
    log_.Warn(L"Drive<%s> is invalid.", drive.c_str());
    return std::nullopt;
  }
  const std::optional<MountedVolume> volume = VolumeAt(volumes, drive);
  if (!volume) {
    log_.Warn(L"Drive<%s> is not mounted.", drive.c_str());
    return std::nullopt;
  }
  USB_DRIVE_INFO info;
  info.drive = drive;
  info.deviceName = platform::Utf8ToWide(volume->deviceNode);
  info.volumeId = platform::Utf8ToWide(volume->uuid);
  if (const int error = EnumUsbStorageDevices(volumes, info); error != 0) {
    log_.Warn(L"DeviceCheck<%s> %d", drive.c_str(), error);
    return std::nullopt;
  }
  if (info.locationInformation.empty()) {
    log_.Debug(L"Drive<%s> is not USB device.", drive.c_str());
    return std::nullopt;
  }
  const std::wstring label = RemovableDriveLabel(info.friendlyName.substr(0, 80), info.deviceInstanceId, drive);

  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::wstring name = NameCandidate(label, attempt);
    platform::ComPtr<IYolCatalogInfo> preset;
    if (FAILED(localStore->GetCatalogInfo(name.c_str(), preset.ReleaseAndGetAddressOf())) || !preset) {
      RemovableDriveEntry made{name, MakePreset(name, drive, localStore)};
      if (made.preset) Bind(made.preset.Get(), info.volumeId);
      return made;
    }
    if (!IsRemovableDrivePreset(preset.Get())) {
      log_.Info(L"preset name of drive is taken by another preset : %s", name.c_str());
      continue;
    }
    if (ClaimPreset(preset.Get(), info.volumeId) == Claim::Skip) continue;
    RemovableDriveEntry found{name, preset};
    platform::ComPtr<IYolWatchFolderSetting> folder;
    if (SUCCEEDED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) && folder &&
        folder->GetImporterGuid() && !(*folder->GetImporterGuid() == GUID{}))
      found.text = name + L" - " + ImporterDisplayName(folder.Get(), importers);
    return found;
  }
  log_.Warn(L"no preset name left for drive : %s", drive.c_str());
  return std::nullopt;
}

RemovableDrivePresets::Claim RemovableDrivePresets::ClaimPreset(IYolCatalogInfo* preset,
                                                                const std::wstring& volumeUuid) {
  const GUID id = *preset->GetCatalogGuid();
  const std::optional<std::wstring> bound = bindings_.BoundVolume(id);
  if (!bound) {
    Bind(preset, volumeUuid);
    return Claim::Take;
  }
  if (*bound == volumeUuid) return Claim::Take;
  const auto refusal = std::make_pair(platform::GuidToString(id), volumeUuid);
  if (refused_.contains(refusal)) return Claim::Skip;
  log_.Warn(L"drive claims a preset of another volume : %s", preset->GetCatalogName());
  if (question_ && question_(preset->GetCatalogName())) {
    Bind(preset, volumeUuid);
    return Claim::Take;
  }
  refused_.insert(refusal);
  return Claim::Skip;
}

void RemovableDrivePresets::Bind(IYolCatalogInfo* preset, const std::wstring& volumeUuid) {
  if (const HRESULT hr = bindings_.Bind(*preset->GetCatalogGuid(), volumeUuid); FAILED(hr))
    log_.Error(L"removable drive preset not bound to its volume : %s (0x%08x)", preset->GetCatalogName(),
               static_cast<unsigned>(hr));
}

platform::ComPtr<IYolCatalogInfo> RemovableDrivePresets::MakePreset(const std::wstring& name, const std::wstring& drive,
                                                                    IYolCatalogInfoManager* localStore) {
  const SYSTEMTIME now = clock_();
  platform::ComPtr<IYolCatalogInfo> preset;
  if (FAILED(
          CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), name.c_str(), kCatalogTypeRemovable, &now, localStore))) {
    log_.Error(L"removable drive preset cannot be made : %s", name.c_str());
    return nullptr;
  }
  platform::ComPtr<IYolWatchFolderSetting> folder;
  if (FAILED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) || !folder) {
    if (FAILED(CreateWatchFolderSetting(folder.ReleaseAndGetAddressOf()))) return nullptr;
  }
  folder->SetSearchSubFolder(1);
  if (FAILED(folder->SetFolderPath(FolderOfDrive(drive).c_str())) ||
      FAILED(preset->SetWatchFolderSetting(folder.Get()))) {
    log_.Error(L"removable drive preset without its folder : %s", name.c_str());
    return nullptr;
  }
  if (FAILED(localStore->AddCatalogInfo(preset.Get())))
    log_.Error(L"removable drive preset not stored : %s", name.c_str());
  return preset;
}
