#pragma once
// Turns a mounted USB storage drive into its removable-drive preset of the
// local store: found by the drive's label (device name, serial part and
// mount point), or made and stored the first time the drive is seen. Only a
// removable-drive preset answers to the label; a folder or smart preset of
// that name makes the drive take the next free "label (n)". A preset is
// used for a drive only while the drive's file-system UUID is the one the
// preset was bound to, or when the user accepts the new one. Diagnostics go
// to the log. UI thread only.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/presetpanel/RemovableVolumeBindings.h"
#include "common/files/VolumeProvider.h"
#include "common/log/JovLog.h"

struct RemovableDriveEntry {
  std::wstring text;
  // Null when a new preset could not be made.
  platform::ComPtr<IYolCatalogInfo> preset;
};

// Asked when a drive claims a preset bound to another file system: true
// uses the preset for this drive from now on.
using ForeignVolumeQuestion = std::function<bool(const std::wstring& presetName)>;
// The creation date of new presets.
using PresetClock = std::function<SYSTEMTIME()>;

// "Friendly [serial] (drive)", or "Friendly (drive)" without a serial part.
std::wstring RemovableDriveLabel(const std::wstring& friendlyName, const std::wstring& instanceId,
                                 const std::wstring& drive);

class RemovableDrivePresets {
 public:
  static constexpr int kMaxNameAttempts = 100;

  RemovableDrivePresets(RemovableVolumeBindings& bindings, ForeignVolumeQuestion question, PresetClock clock,
                        IJovLogWriter* log);

  // None for a drive that is not a mounted USB storage volume.
  std::optional<RemovableDriveEntry> EntryFor(const std::wstring& drive, VolumeProvider& volumes,
                                              IYolCatalogInfoManager* localStore, const ImporterList& importers);

 private:
  enum class Claim { Take, Skip };
  Claim ClaimPreset(IYolCatalogInfo* preset, const std::wstring& volumeUuid);
  // Binds the preset to the volume; a binding that is not stored is logged,
  // and any stick of the preset's name may then claim it unasked.
  void Bind(IYolCatalogInfo* preset, const std::wstring& volumeUuid);
  platform::ComPtr<IYolCatalogInfo> MakePreset(const std::wstring& name, const std::wstring& drive,
                                               IYolCatalogInfoManager* localStore);

  RemovableVolumeBindings& bindings_;
  ForeignVolumeQuestion question_;
  PresetClock clock_;
  CJovLog log_;
  // Presets the user refused for a volume in this session, as (preset GUID, UUID).
  std::set<std::pair<std::wstring, std::wstring>> refused_;
};
