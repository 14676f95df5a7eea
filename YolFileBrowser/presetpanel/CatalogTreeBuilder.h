#pragma once
// What one rebuild of the preset trees shows, store by store, in the order
// the trees list it: the root, the folder presets under it, the favourites,
// the removable drives (local store only) and the smart presets. Entries
// whose preset carries the name to select are marked; a smart preset over a
// removable drive only when that drive's preset is already listed, that is,
// when the drive is present. UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/presetpanel/RemovableDrivePresets.h"
#include "common/log/JovLog.h"

// The image requests of the stores' GetImageIndex.
enum CatalogImageRequest : INT {
  kImageRootOpen = 0,
  kImageRootClosed = 1,
  kImageFolderPreset = 2,
  kImageRemovable = 4,
  kImageFavorites = 6,
  kImageSmart = 8,
};

struct CatalogTreeEntry {
  // Index of the parent entry in the same list; -1 at the top level.
  int parent = -1;
  std::wstring text;
  INT image = 0;
  // Null for a drive whose preset could not be made.
  platform::ComPtr<IYolCatalogInfo> preset;
  bool selectByName = false;
  // The root's folder presets were all listed.
  bool expand = false;
};

using RemovableDriveEntries = std::function<std::vector<RemovableDriveEntry>()>;

bool PresetNamesEqual(const wchar_t* a, const std::wstring& b);

class CatalogTreeBuilder {
 public:
  explicit CatalogTreeBuilder(IJovLogWriter* log) : log_(log) {}

  // Appends the store's entries to tree. drives is given for the local store only.
  void AddStore(std::vector<CatalogTreeEntry>& tree, IYolCatalogInfoManager* store, const std::wstring& nameToSelect,
                const RemovableDriveEntries* drives);
  // Forgets the presets listed so far, before a new rebuild.
  void Reset() { listed_.clear(); }

 private:
  void Append(std::vector<CatalogTreeEntry>& tree, CatalogTreeEntry entry, const std::wstring& nameToSelect);
  bool Listed(const GUID& guid) const;

  CJovLog log_;
  std::vector<GUID> listed_;
};
