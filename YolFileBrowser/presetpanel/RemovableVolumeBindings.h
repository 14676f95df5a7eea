#pragma once
// Which file system a removable-drive preset was made for. A USB stick names
// itself (friendly name and serial), so any stick can claim to be another;
// its file system's UUID is what ties a drive to the preset's importer and
// encryption password. UI thread only.

#include <optional>
#include <string>

#include "platform/com/Guid.h"

class RemovableVolumeBindings {
 public:
  virtual ~RemovableVolumeBindings() = default;
  // The UUID the preset is bound to; none while it is bound to nothing.
  virtual std::optional<std::wstring> BoundVolume(const GUID& preset) = 0;
  // S_OK when the binding is stored; the preset then answers only to it.
  [[nodiscard]] virtual HRESULT Bind(const GUID& preset, const std::wstring& volumeUuid) = 0;
};

// The bindings in the registry store, under the current user.
class RegistryVolumeBindings final : public RemovableVolumeBindings {
 public:
  std::optional<std::wstring> BoundVolume(const GUID& preset) override;
  HRESULT Bind(const GUID& preset, const std::wstring& volumeUuid) override;
};
