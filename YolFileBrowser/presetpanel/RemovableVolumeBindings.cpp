#include "YolFileBrowser/presetpanel/RemovableVolumeBindings.h"

#include "platform/win/Registry.h"

namespace {

constexpr const wchar_t* kBindingsKey = L"Software\\Zarvo\\Vyra Browser\\RemovableVolumes";

}  // namespace

std::optional<std::wstring> RegistryVolumeBindings::BoundVolume(const GUID& preset) {
  platform::RegistryKey key;
  // A missing key and a missing value both read as unbound.
  if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, kBindingsKey, key))) return std::nullopt;
  std::wstring uuid;
  if (FAILED(key.GetString(platform::GuidToString(preset), uuid))) return std::nullopt;
  return uuid;
}

HRESULT RegistryVolumeBindings::Bind(const GUID& preset, const std::wstring& volumeUuid) {
  platform::RegistryKey key;
  if (const HRESULT hr = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kBindingsKey, key);
      FAILED(hr))
    return hr;
  return key.SetString(platform::GuidToString(preset), volumeUuid);
}
