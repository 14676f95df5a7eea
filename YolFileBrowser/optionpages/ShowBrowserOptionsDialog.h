#pragma once
// The browser's options dialog: builds the built-in pages the product and
// the stores call for, the pages the importers, the browser-side exporters
// and the browser plug-in contribute, and the licence page last; runs the
// sheet on the local preset page and hands every plug-in page back after it
// closed. The pages write into the settings and stores on OK; applying the
// changes to the running browser is the caller's work.

#include <memory>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/presetpanel/CExporterUtil.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolImporter.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"

class QWidget;

// contentWnd gives the screen whose DPI sizes the tree. plugin, currentPreset
// and networkStore may be null. IDOK or IDCANCEL.
int ShowBrowserOptionsDialog(QWidget* contentWnd, IJovLogWriter* log, IYolProductBrowserSetting* product,
                             const std::shared_ptr<CBrowserSetting>& setting, IYolColumnTable* columnTable,
                             const std::shared_ptr<CExporterUtil>& exporters, IUnknown* plugin,
                             const std::vector<platform::ComPtr<IYolImporter>>& importers,
                             IYolCatalogInfoManager* localStore, IYolCatalogInfo* currentPreset,
                             IYolCatalogInfoManager* networkStore);
