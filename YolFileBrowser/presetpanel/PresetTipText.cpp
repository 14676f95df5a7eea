/*
 * Composes a preset's tip line by line, looking up the importer's name among the listed importers
 * and asking the caller's query for the free space. Parts that cannot be found are left out or
 * stay empty instead of failing the tip; only a null preset or one with the library base kind
 * gives none.
 */
#include "YolFileBrowser/presetpanel/PresetTipText.h"

#include <sys/statvfs.h>

#include "YolFileBrowser/presetpanel/PresetPanelStrings.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * 1024;
constexpr std::uint64_t kGiB = kMiB * 1024;

}  // namespace

// f_bavail counts blocks of f_frsize bytes, so 1000 blocks of 4096 give 4096000 bytes. The cast to
// 64 bits comes before the multiplication to keep large volumes from overflowing.
std::optional<std::uint64_t> AvailableBytesOf(const std::wstring& folder) {
  struct statvfs info {};
  if (folder.empty() || ::statvfs(platform::WideToUtf8(folder).c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

// Each unit starts at its exact power of 1024 and the rest is cut off: 1.9 GiB shows as 1 GB, and
// one byte less than 1 GiB as 1023 MB.
std::wstring FormatFreeSpace(std::uint64_t bytes) {
  if (bytes >= kGiB) return platform::FormatWide(L"%u GB", static_cast<UINT>(bytes / kGiB));
  if (bytes >= kMiB) return std::to_wstring(bytes / kMiB) + L" MB";
  if (bytes >= kKiB) return std::to_wstring(bytes / kKiB) + L" KB";
  return std::to_wstring(bytes) + L" byte";
}

std::wstring ImporterDisplayName(IYolWatchFolderSetting* folder, const ImporterList& importers) {
  const GUID* id = folder->GetImporterGuid();
  if (id) {
    for (const auto& importer : importers) {
      IMPORTER_DESC desc{};
      if (FAILED(importer->GetImporterDesc(&desc)) || !(desc.id == *id)) continue;
      if (desc.localizedName && *desc.localizedName) return desc.localizedName;
      // The importer was found but has no localized name, so the search ends and the stored name
      // is used.
      break;
    }
  }
  const wchar_t* stored = folder->GetImporterName();
  return stored ? stored : L"";
}

std::optional<std::wstring> BuildPresetTip(IYolCatalogInfo* preset, const ImporterList& importers, bool withFreeSpace,
                                           const FreeSpaceQuery& freeSpace) {
  // The mask drops the flag bits, so smart presets over a root are turned away together with the
  // root itself.
  if (!preset || (preset->GetCatalogType() & kCatalogTypeMask) == kCatalogTypeLibrary) return std::nullopt;
  const wchar_t* name = preset->GetCatalogName();
  std::wstring tip = PresetPanelString(kStringTipPreset) + (name ? name : L"") + L"\n";
  platform::ComPtr<IYolWatchFolderSetting> folder;
  std::wstring folderPath;
  if (SUCCEEDED(preset->GetWatchFolderSetting(folder.ReleaseAndGetAddressOf())) && folder) {
    tip += PresetPanelString(kStringTipImporter) + ImporterDisplayName(folder.Get(), importers) + L"\n";
    const wchar_t* path = folder->GetFolderPath();
    folderPath = path ? path : L"";
    if (!folderPath.empty()) {
      tip += PresetPanelString(kStringTipFolder) + folderPath + L"\n";
      if (folder->GetSearchSubFolder()) tip += PresetPanelString(kStringTipSubFolders) + L"\n";
    }
  }
  // Cuts to 1023 characters. A tip already that long loses the whole free space line at the second
  // cut below.
  if (tip.size() > kPresetTipCapacity - 1) tip.resize(kPresetTipCapacity - 1);
  if (withFreeSpace && freeSpace) {
    if (const std::optional<std::uint64_t> available = freeSpace(folderPath))
      tip += PresetPanelString(kStringTipFreeSpace) + FormatFreeSpace(*available);
  }
  if (tip.size() > kPresetTipCapacity - 1) tip.resize(kPresetTipCapacity - 1);
  return tip;
}
