#include "YolFileBrowser/presetpanel/RemovableVolumeBindings.h"

#include "platform/win/Registry.h"

namespace {

constexpr const wchar_t* kBindingsKey = L"Software\\Zarvo\\Vyra Browser\\RemovableVolumes";

}  // namespace

std::optional<std::wstring> RegistryVolumeBindings::BoundVolume(const GUID& preset) {
  platform::RegistryKey key;
  if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, kBindingsKey, key))) return std::nullopt;
  std::wstring uuid;
  if (FAILED(key.GetString(platform::GuidToString(preset), uuid))) return std::nullopt;
  return uuid;
}

void RegistryVolumeBindings::Bind(const GUID& preset, const std::wstring& volumeUuid) {
  platform::RegistryKey key;
  if (SUCCEEDED(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kBindingsKey, key)))
    // Best effort: a binding that is not stored leaves the preset unbound.
    (void)key.SetString(platform::GuidToString(preset), volumeUuid);
}
