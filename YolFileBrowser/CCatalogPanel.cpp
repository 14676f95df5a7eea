/*
 * Holds references to the local and network stores and remembers the preset last asked for, which
 * Selection answers.
 */
#include "YolFileBrowser/CCatalogPanel.h"

CCatalogPanel::CCatalogPanel(IYolProductBrowserSetting*, std::shared_ptr<CBrowserSetting>, IYolColumnTable*,
                             IYolCatalogInfoManager* localStore, IYolCatalogInfoManager* networkStore,
                             const CatalogStoreList&, const ImporterList&, IUnknown*, IJovLogWriter*)
    : localStore_(localStore), networkStore_(networkStore) {
  setMinimumWidth(200);
}

void CCatalogPanel::UpdateCatalogTree(const GUID* storeClassId, const wchar_t* presetName) {
  // If either argument is null the selection is cleared; an empty name still counts as one.
  if (!storeClassId || !presetName) {
    selection_.reset();
    return;
  }
  selection_ = CatalogTreeSelection{*storeClassId, presetName};
}
