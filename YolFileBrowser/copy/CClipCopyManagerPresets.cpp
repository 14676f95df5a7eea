// The copy manager's preset side: the destination made a preset, and the
// copied clips entered into that preset's clip cache.

#include <ctime>
#include <set>

#include "YolClipCacheControl.h"
#include "YolFileBrowser/copy/CClipCopyManager.h"
#include "YolFileBrowser/copy/CopyNameRules.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolImporterClipServices.h"
#include "common/clips/CloneClipInfo.h"
#include "platform/text/Format.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// Counted in UTF-16 units. With the longest suffix CreateDestinationPreset adds, "(9999)", a name
// of 94 units grows to 100.
constexpr std::size_t kPresetNameUnits = 94;
constexpr int kMaxPresetNameNumber = 9999;

// tm counts years from 1900 and months from 0, SYSTEMTIME counts both as written: tm_year 123 and
// tm_mon 11 become 2023 and 12. The weekday needs no shift, as both start with Sunday as 0. The
// milliseconds stay 0.
SYSTEMTIME LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
  return time;
}

std::optional<IMPORTER_DESC> DescriptorOf(IYolImporter* importer) {
  IMPORTER_DESC desc{};
  if (FAILED(importer->GetImporterDesc(&desc))) return std::nullopt;
  return desc;
}

// Gives the first match as a borrowed pointer, good only while the list holds the importer. An
// importer that cannot describe itself is passed over. With copyTargetsAllowed false, one flagged
// kImporterFlagCopyTargets is passed over too, even when its id matches.
IYolImporter* ImporterWithGuid(const ImporterList& importers, const GUID& id, bool copyTargetsAllowed) {
  for (const auto& importer : importers) {
    const std::optional<IMPORTER_DESC> desc = DescriptorOf(importer.Get());
    if (desc && desc->id == id && (copyTargetsAllowed || !(desc->flags & kImporterFlagCopyTargets)))
      return importer.Get();
  }
  return nullptr;
}

// The first importer the source importer names for copies that reads them itself.
IYolImporter* FindCopyTargetImporter(IYolImporter* source, const ImporterList& importers) {
  auto targets = QueryAs<IYolImporterCopyTargetList>(source);
  if (!targets) return nullptr;
  std::vector<GUID> ids;
  for (ULONG index = 0; index < targets->GetCount(); ++index) {
    GUID id{};
    if (SUCCEEDED(targets->GetGuid(index, &id))) ids.push_back(id);
  }
  // The order of importers decides, not the order of the ids: ids B, A with importers A, B give A.
  // Flagged importers are left out, so the result never has to be looked up a second time.
  for (const auto& importer : importers) {
    const std::optional<IMPORTER_DESC> desc = DescriptorOf(importer.Get());
    if (desc && !(desc->flags & kImporterFlagCopyTargets) && std::find(ids.begin(), ids.end(), desc->id) != ids.end())
      return importer.Get();
  }
  return nullptr;
}

// A failed query counts as taken, so a name is used only when the store has said that it is free.
// If the store keeps failing, the numbering in CreateDestinationPreset runs out and ends in
// E_FAIL.
bool NameTaken(IYolCatalogInfoManager* store, const std::wstring& name) {
  BOOL exists = FALSE;
  return FAILED(store->IsCatalogNameExistsIgnoreCase(name.c_str(), &exists)) || exists;
}

// presetName goes both ways: a name given is used as it is, an empty one is replaced by a free
// name made from the folder. The caller needs that name afterwards to find the preset again.
[[nodiscard]] HRESULT CreateDestinationPreset(IYolCatalogInfoManager* store, const std::wstring& folder,
                                              INT searchSubFolder, LPCWSTR encryptionPassword, IYolImporter* importer,
                                              std::wstring& presetName) {
  const std::optional<IMPORTER_DESC> desc = importer ? DescriptorOf(importer) : std::nullopt;
  if (folder.empty() || !desc) return E_FAIL;
  if (presetName.empty()) {
    const std::wstring base = PresetNameForFolder(folder);
    if (base.empty()) return E_FAIL;
    std::wstring name = base;
    // The plain name is tried first, then numbered ones, each built from base and not from the
    // last try: "Clips", "Clips(1)", "Clips(2)", up to "Clips(9999)".
    for (int number = 1; NameTaken(store, name); ++number) {
      if (number > kMaxPresetNameNumber) return E_FAIL;
      name = platform::FormatWide(L"%s(%d)", base.c_str(), number);
    }
    presetName = name;
  }
  const SYSTEMTIME now = LocalNow();
  ComPtr<IYolCatalogInfo> preset;
  if (HRESULT hr =
          CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), presetName.c_str(), kCatalogTypeUser, &now, store);
      FAILED(hr))
    return hr;
  ComPtr<IYolWatchFolderSetting> setting;
  if (HRESULT hr = CreateWatchFolderSetting(setting.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  // The first failure is kept in hr and skips the checked steps after it. AddCatalogInfo comes
  // last, so the preset is handed over with its folder and importer already set.
  HRESULT hr = setting->SetImporterName(desc->name);
  if (SUCCEEDED(hr)) hr = setting->SetImporterGuid(&desc->id);
  if (SUCCEEDED(hr)) hr = setting->SetFolderPath(folder.c_str());
  setting->SetSearchSubFolder(searchSubFolder);
  if (SUCCEEDED(hr)) hr = setting->SetUserEncryptionPassword(encryptionPassword);
  if (SUCCEEDED(hr)) hr = preset->SetWatchFolderSetting(setting.Get());
  return FAILED(hr) ? hr : store->AddCatalogInfo(preset.Get());
}

// Gives an empty pointer when the clip belongs to another importer or a step fails, and the caller
// then skips this clip alone. All changes go to the clone; the source clip's record is only read.
// The paths are rebased before the check sum is updated, so the updater sees the clip as it lies
// at the destination.
ComPtr<IYolClipInfo> MakeCopiedClip(IYolImporter* importer, const GUID& importerId, const CLIP_COPY_RESULT& result,
                                    std::vector<LONG>& checkSums) {
  const GUID* clipImporter = result.clip->GetImporterGuid();
  if (!clipImporter || *clipImporter != importerId) return {};
  ComPtr<IYolClipInfo> clone;
  if (FAILED(CloneClipInfo(result.clip.Get(), clone.ReleaseAndGetAddressOf()))) return {};
  if (FAILED(RebaseClipPaths(result.clip.Get(), clone.Get(), result.clipFolder, result.copiedFiles))) return {};
  // A copy whose check sum cannot be made is left to the importer's next check.
  if (auto updater = QueryAs<IYolImporterClipCheckSumUpdater>(importer);
      updater && FAILED(updater->UpdateCheckSum(clone.Get(), static_cast<ULONG>(checkSums.size()), checkSums.data())))
    return {};
  // Later copies of the same run must differ from this one as well. Without an updater the sum
  // entered is the one the clone already has.
  checkSums.push_back(clone->GetCheckSum());
  return clone;
}

}  // namespace

// Takes the last folder of the path: in "/mnt/card/" the last kept character is the "d" at 8, the
// slash before it is at 4, and "card" is left.
std::wstring PresetNameForFolder(const std::wstring& folder) {
  const std::wstring trimmedEnds = L":/\\";
  const std::size_t last = folder.find_last_not_of(trimmedEnds);
  // A path of nothing but separators and colons, such as "/", has no name to give;
  // CreateDestinationPreset turns that into E_FAIL.
  if (last == std::wstring::npos) return {};
  const std::size_t slash = folder.find_last_of(L'/', last);
  std::wstring name = folder.substr(slash == std::wstring::npos ? 0 : slash + 1,
                                    last + 1 - (slash == std::wstring::npos ? 0 : slash + 1));
  // Only "/" splits the path, so a colon or backslash can still lead the name. The character at
  // last is never one of these, so something is always left and the search cannot come back with
  // npos.
  name.erase(0, name.find_first_not_of(trimmedEnds));
  std::size_t units = 0;
  std::size_t keep = 0;
  // A character above 0xFFFF counts as the two units it takes in UTF-16 and is kept or dropped
  // whole: 93 plain characters and one such make 95, so only the 93 stay.
  for (; keep < name.size(); ++keep) {
    units += static_cast<std::uint32_t>(name[keep]) > 0xFFFF ? 2 : 1;
    if (units > kPresetNameUnits) break;
  }
  name.resize(keep);
  return name;
}

// Must run before AddCopiedClipsToPreset, which looks the preset up by the name left in
// presetName. The new preset takes its importer and encryption password from the source preset,
// but an importer flagged kImporterFlagCopyTargets is replaced by one it names.
HRESULT CClipCopyManager::RegisterDestinationPreset(const std::wstring& destination, IYolCatalogInfo* sourcePreset,
                                                    std::wstring& presetName, IYolCatalogInfoManager* store,
                                                    const ImporterList& importers) {
  if (!sourcePreset || !store) return E_FAIL;
  ComPtr<IYolWatchFolderSetting> setting;
  if (FAILED(sourcePreset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()))) return E_FAIL;
  // Flagged importers are allowed here because the flagged one itself has to be asked for its
  // targets.
  IYolImporter* importer = ImporterWithGuid(importers, *setting->GetImporterGuid(), true);
  if (importer && (DescriptorOf(importer)->flags & kImporterFlagCopyTargets))
    importer = FindCopyTargetImporter(importer, importers);
  if (!importer) return E_FAIL;
  // The copies lie in sub-folders of the destination when the copy made any.
  const INT searchSubFolder = settings_->GetCopyCreateClipFolder() || settings_->GetCopyCreateDateRootFolder()
                                  ? 1
                                  : setting->GetSearchSubFolder();
  return CreateDestinationPreset(store, destination, searchSubFolder, setting->GetUserEncryptionPassword(), importer,
                                 presetName);
}

// Clips are judged one by one: one that cannot be entered is left out without failing the call, so
// S_OK does not mean that every result was entered.
HRESULT CClipCopyManager::AddCopiedClipsToPreset(IYolCatalogInfoManager* store, const std::wstring& presetName,
                                                 const ClipCopyResultList& results, const ImporterList& importers) {
  ComPtr<IYolCatalogInfo> preset;
  ComPtr<IYolWatchFolderSetting> setting;
  if (!store || FAILED(store->GetCatalogInfo(presetName.c_str(), preset.ReleaseAndGetAddressOf())) ||
      FAILED(preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf())))
    return E_FAIL;
  const GUID importerId = *setting->GetImporterGuid();
  // The preset has to name an unflagged importer, which is the kind RegisterDestinationPreset
  // writes into it.
  IYolImporter* importer = ImporterWithGuid(importers, importerId, false);
  if (!importer) return E_FAIL;
  auto cache = QueryAs<IYolClipCacheControl>(store);
  if (!cache) return E_FAIL;

  YolClipInfoList cached;
  // The copies' check sums must differ from those of the clips listed.
  if (HRESULT hr = cache->LoadCatalogClipInfoList(preset.Get(), cached); FAILED(hr)) return hr;
  // Starts with the sums of the cached clips and grows in MakeCopiedClip: with three clips cached,
  // the first copy is checked against three sums and the second, if the first was made, against
  // four.
  std::vector<LONG> checkSums;
  for (const auto& clip : cached) checkSums.push_back(clip->GetCheckSum());

  YolClipInfoList copies;
  for (const auto& result : results) {
    // A clip whose files did not all arrive would point at files that are not there.
    if (!result->missingFiles.empty()) continue;
    if (ComPtr<IYolClipInfo> copy = MakeCopiedClip(importer, importerId, *result, checkSums)) copies.push_back(copy);
  }
  // All copies go to the cache in one call, and with none to add the cache is left untouched.
  return copies.empty() ? S_OK : cache->AddCatalogClipInfoList(*preset->GetCatalogGuid(), copies);
}
