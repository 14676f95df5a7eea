/*
 * Flattens a store's presets into one list in which children point at their parent by index, and
 * marks the entries to select along the way. Every entry goes through Append, which also records
 * the GUIDs of listed presets. That record outlives a single AddStore call, so a later store sees
 * the drives of an earlier one until Reset clears it.
 */
#include "YolFileBrowser/presetpanel/CatalogTreeBuilder.h"

#include <algorithm>
#include <cwctype>

namespace {

int BaseKind(IYolCatalogInfo* preset) { return preset->GetCatalogType() & kCatalogTypeMask; }

}  // namespace

// Ignores case through towlower and compares both lengths, so a prefix does not match. A null name
// equals nothing, not even an empty string.
bool PresetNamesEqual(const wchar_t* a, const std::wstring& b) {
  if (!a) return false;
  const std::wstring_view left(a);
  return std::equal(left.begin(), left.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
  });
}

bool CatalogTreeBuilder::Listed(const GUID& guid) const {
  return std::find(listed_.begin(), listed_.end(), guid) != listed_.end();
}

void CatalogTreeBuilder::Append(std::vector<CatalogTreeEntry>& tree, CatalogTreeEntry entry,
                                const std::wstring& nameToSelect) {
  if (entry.preset) {
    IYolCatalogInfo* preset = entry.preset.Get();
    if (PresetNamesEqual(preset->GetCatalogName(), nameToSelect)) {
      // A negative type has the top bit set, which marks a smart preset here. Such a preset is
      // matched to its drive by GUID, so it has to report the same GUID as the drive's own preset.
      const bool smartOverDrive = preset->GetCatalogType() < 0 && BaseKind(preset) == kCatalogTypeRemovable;
      if (!smartOverDrive || Listed(*preset->GetCatalogGuid())) {
        log_.Info(L"found selected preset : %s", preset->GetCatalogName());
        entry.selectByName = true;
      }
    }
    // Recorded only after the check above; otherwise a smart preset would find its own GUID and
    // always count as present.
    listed_.push_back(*preset->GetCatalogGuid());
  }
  tree.push_back(std::move(entry));
}

// The drives have to be appended before the smart presets, because Append looks for a smart
// preset's drive among the entries already listed. A store without a root still gets its
// favourites, drives and smart presets.
void CatalogTreeBuilder::AddStore(std::vector<CatalogTreeEntry>& tree, IYolCatalogInfoManager* store,
                                  const std::wstring& nameToSelect, const RemovableDriveEntries* drives) {
  log_.Debug(L"prepare root preset");
  platform::ComPtr<IYolCatalogInfo> root;
  if (FAILED(store->GetLibraryCatalogInfo(root.ReleaseAndGetAddressOf())) || !root) {
    log_.Warn(L"pCatalogInfo is null. return");
  } else {
    // An index rather than a reference, since the appends below may reallocate the vector.
    const int rootIndex = static_cast<int>(tree.size());
    const INT image = store->GetImageIndex(store->IsOpen() ? kImageRootOpen : kImageRootClosed);
    Append(tree, {-1, root->GetCatalogName(), image, root}, nameToSelect);
    log_.Debug(L"prepare local preset");
    bool complete = true;
    const ULONG count = store->GetUserCatalogInfoCount();
    for (ULONG i = 0; i < count; ++i) {
      platform::ComPtr<IYolCatalogInfo> preset;
      if (FAILED(store->GetUserCatalogInfo(i, preset.ReleaseAndGetAddressOf())) || !preset) {
        log_.Warn(L"pCatalogInfo is null. return");
        // The folder presets listed so far stay in the tree, but the root is not marked for
        // expansion.
        complete = false;
        break;
      }
      Append(tree, {rootIndex, preset->GetCatalogName(), store->GetImageIndex(kImageFolderPreset), preset},
             nameToSelect);
    }
    tree[static_cast<size_t>(rootIndex)].expand = complete;
  }

  log_.Debug(L"prepare favorite preset");
  platform::ComPtr<IYolCatalogInfo> favorites;
  if (store->IsOpen() && SUCCEEDED(store->GetFavoritesCatalogInfo(favorites.ReleaseAndGetAddressOf())) && favorites)
    Append(tree, {-1, favorites->GetCatalogName(), store->GetImageIndex(kImageFavorites), favorites}, nameToSelect);

  if (drives) {
    log_.Debug(L"prepare removable drive preset");
    for (RemovableDriveEntry& drive : (*drives)())
      Append(tree, {-1, drive.text, store->GetImageIndex(kImageRemovable), std::move(drive.preset)}, nameToSelect);
  }

  log_.Debug(L"prepare smart preset");
  const ULONG smartCount = store->GetSmartCatalogInfoCount();
  for (ULONG i = 0; i < smartCount; ++i) {
    platform::ComPtr<IYolCatalogInfo> smart;
    if (FAILED(store->GetSmartCatalogInfo(i, smart.ReleaseAndGetAddressOf())) || !smart) break;
    Append(tree, {-1, smart->GetCatalogName(), store->GetImageIndex(kImageSmart), smart}, nameToSelect);
  }
}
