/*
 * Assembles the options sheet, runs it and gives the contributed pages back. Each Add function
 * puts pages on the sheet and leaves a record in SheetPages of who made them and what must be
 * released. The sheet works with plain page pointers, so the records and the built-in pages have
 * to outlive it. The order in which pages are added is the order the sheet receives them in.
 */
#include "YolFileBrowser/optionpages/ShowBrowserOptionsDialog.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include "YolExporterManager.h"
#include "YolExporterPropPage.h"
#include "YolFileBrowser/optionpages/CPropCalendarDateView.h"
#include "YolFileBrowser/optionpages/CPropCatalog.h"
#include "YolFileBrowser/optionpages/CPropClipProp.h"
#include "YolFileBrowser/optionpages/CPropFileCopy.h"
#include "YolFileBrowser/optionpages/CPropIconView.h"
#include "YolFileBrowser/optionpages/CPropLabel.h"
#include "YolFileBrowser/optionpages/CPropLicense.h"
#include "YolFileBrowser/optionpages/CPropMedicalInfoMaskList.h"
#include "YolFileBrowser/optionpages/CPropNetwork.h"
#include "YolFileBrowser/optionpages/CPropStartup.h"
#include "YolFileBrowser/optionpages/CPropTargetButton.h"
#include "YolFileBrowser/optionpages/CPropThumbnail.h"
#include "YolFileBrowser/optionpages/CPropTooltip.h"
#include "YolFileBrowser/optionpages/IsLivePlayerInstalled.h"
#include "YolImporterPropPage.h"
#include "YolPluginPropPage.h"
#include "common/ui/TreeOptionsSheet.h"
#include "platform/ui/Dpi.h"

namespace {

// These ids are asked of the product; without the feature the matching page is not built at all.
constexpr INT kNetworkSharingFeature = 2;
constexpr INT kMedicalInfoMaskFeature = 4;
constexpr INT kClipPropertiesFeature = 5;
constexpr double kBaseDpi = 96.0;
constexpr double kTreeWidthAtBaseDpi = 220.0;
constexpr double kTreeImageAtBaseDpi = 16.0;
constexpr UINT kExporterDescriptorSize = 64;
constexpr INT kExporterPageForBrowser = 1;

// A null store counts as closed, so a true result also means the pointer can be used.
bool IsOpenStore(IYolCatalogInfoManager* store) { return store && store->IsOpen() != 0; }

// A null product has no features, which leaves out the optional pages.
bool Feature(IYolProductBrowserSetting* product, INT id) { return product && product->IsFeatureEnabled(id); }

// Keeps the interface that made the page, because the same importer has to release the icon and
// destroy the page.
struct ImporterPage {
  platform::ComPtr<IYolImporterPropPage> source;
  QWidget* page;
  QIcon icon;
  bool hasIcon;
};

// Holds the exporter for as long as its page is in use, and the whole record, since
// ReleasePropPage takes the record and not just the page.
struct ExporterPage {
  platform::ComPtr<IUnknown> exporter;
  YOL_EXPORTER_PROP_PAGE record;
  QIcon icon;
  bool hasIcon;
};

// Needs no source of its own: all these pages come from the one plug-in that SheetPages holds.
struct PluginPage {
  QWidget* page;
  QIcon icon;
  bool hasIcon;
};

// The pages of one run of the sheet. Whatever way the run ends, every
// plug-in page goes back to the plug-in that made it.
class SheetPages {
 public:
  explicit SheetPages(IUnknown* plugin) : plugin_(plugin) {}
  // A copy would hand the same pages back a second time.
  SheetPages(const SheetPages&) = delete;
  SheetPages& operator=(const SheetPages&) = delete;
  ~SheetPages() { HandBack(); }

  std::vector<std::unique_ptr<CPropPage>> builtIn;
  std::vector<ImporterPage> importerPages;
  std::vector<ExporterPage> exporterPages;
  std::vector<PluginPage> pluginPages;

  // Each list is emptied once its pages are returned, so a further call finds nothing to do.
  void HandBack() {
    builtIn.clear();
    for (ImporterPage& entry : importerPages) {
      // The icon goes back before the page, and only if GetIcon delivered one.
      if (entry.hasIcon) entry.source->ReleaseIcon(&entry.icon);
      entry.source->DestroyPage(entry.page);
    }
    importerPages.clear();
    for (ExporterPage& entry : exporterPages) {
      // An exporter with the release interface disposes of the page itself; for one without it the
      // page is deleted here.
      platform::ComPtr<IYolExporterPropPageRelease> release;
      if (SUCCEEDED(entry.exporter.As(release)))
        (void)release->ReleasePropPage(&entry.record);  // the page is the exporter's either way
      else
        delete entry.record.page;
    }
    exporterPages.clear();
    platform::ComPtr<IYolPluginPropPage> source;
    // The interface is asked for again because only the plug-in itself was kept, and only if it
    // made any pages.
    if (!pluginPages.empty() && plugin_ &&
        SUCCEEDED(plugin_->QueryInterface(IID_IYolPluginPropPage, source.ReleaseAndGetVoidAddress()))) {
      for (PluginPage& entry : pluginPages) {
        if (entry.hasIcon) source->ReleaseIcon(&entry.icon);
        source->DestroyPage(entry.page);
      }
    }
    pluginPages.clear();
  }

 private:
  platform::ComPtr<IUnknown> plugin_;
};

// Importers and the browser plug-in offer pages by index in the same way.
template <typename Source, typename Remember>
void AddIndexedPages(CTreeOptionsSheet& sheet, Source& source, Remember remember) {
  const INT count = source.GetPageCount();
  for (INT index = 0; index < count; ++index) {
    QWidget* page = nullptr;
    // A page that cannot be made is skipped and the others keep their index: if page 1 of 3 fails,
    // pages 0 and 2 are added, and the icon of the last is still asked for with index 2.
    if (FAILED(source.CreatePage(index, &page)) || !page) continue;
    sheet.AddPage(page, page->windowTitle());
    QIcon icon;
    const bool hasIcon = SUCCEEDED(source.GetIcon(index, 0, &icon));
    if (hasIcon) sheet.SetPageIcon(page, icon);
    remember(page, icon, hasIcon);
  }
}

void AddImporterPages(CTreeOptionsSheet& sheet, const std::vector<platform::ComPtr<IYolImporter>>& importers,
                      SheetPages& pages) {
  for (const platform::ComPtr<IYolImporter>& importer : importers) {
    platform::ComPtr<IYolImporterPropPage> source;
    // A null importer, or one without option pages, adds nothing.
    if (!importer || FAILED(importer.As(source))) continue;
    // The lambda copies source into the record, so every page of an importer carries its own
    // pointer to it.
    AddIndexedPages(sheet, *source, [&](QWidget* page, const QIcon& icon, bool hasIcon) {
      pages.importerPages.push_back({source, page, icon, hasIcon});
    });
  }
}

// manager must not be null; the caller checks that.
void AddExporterPages(CTreeOptionsSheet& sheet, IYolExporterManager* manager, SheetPages& pages) {
  const INT count = manager->GetCount();
  for (INT index = 0; index < count; ++index) {
    _YOL_EXPORTER_INFO info{};
    // The size is filled in before GetInfo is called with the descriptor.
    info.size = kExporterDescriptorSize;
    if (FAILED(manager->GetInfo(static_cast<UINT>(index), &info)) || !(info.flags & YOL_EXPORTER_FLAG_PROP_PAGE))
      continue;
    // An exporter is created only after its flags announce a page, and it is dropped again at the
    // end of the pass if it delivers none.
    platform::ComPtr<IUnknown> exporter;
    if (FAILED(manager->CreateExporter(info.name, exporter.ReleaseAndGetAddressOf())) || !exporter) continue;
    platform::ComPtr<IYolExporterPropPage> source;
    if (FAILED(exporter.As(source))) continue;
    YOL_EXPORTER_PROP_PAGE record{};
    if (FAILED(source->CreatePropPage(&record, kExporterPageForBrowser)) || !record.page) continue;
    // Recorded before the sheet gets the page, so that HandBack covers it from here on.
    pages.exporterPages.push_back({exporter, record, QIcon(), false});
    // This reference holds only until the next push_back, which may move the entries; it must not
    // be kept beyond this pass.
    ExporterPage& entry = pages.exporterPages.back();
    platform::ComPtr<IYolExporterPropPageIcon> iconSource;
    if (SUCCEEDED(exporter.As(iconSource))) entry.hasIcon = SUCCEEDED(iconSource->GetPropPageIcon(0, &entry.icon));
    sheet.AddPage(record.page, record.page->windowTitle());
    if (entry.hasIcon) sheet.SetPageIcon(record.page, entry.icon);
  }
}

void AddPluginPages(CTreeOptionsSheet& sheet, IUnknown* plugin, SheetPages& pages) {
  platform::ComPtr<IYolPluginPropPage> source;
  // No plug-in, or one without option pages, is not an error; the sheet just gets none from it.
  if (!plugin || FAILED(plugin->QueryInterface(IID_IYolPluginPropPage, source.ReleaseAndGetVoidAddress()))) return;
  AddIndexedPages(sheet, *source, [&](QWidget* page, const QIcon& icon, bool hasIcon) {
    pages.pluginPages.push_back({page, icon, hasIcon});
  });
}

}  // namespace

int ShowBrowserOptionsDialog(QWidget* contentWnd, IJovLogWriter* log, IYolProductBrowserSetting* product,
                             const std::shared_ptr<CBrowserSetting>& setting, IYolColumnTable* columnTable,
                             const std::shared_ptr<CExporterUtil>& exporters, IUnknown* plugin,
                             const std::vector<platform::ComPtr<IYolImporter>>& importers,
                             IYolCatalogInfoManager* localStore, IYolCatalogInfo* currentPreset,
                             IYolCatalogInfoManager* networkStore) {
  // Adding 0.5 before the cut to int rounds to the nearest DPI: a scale of 1.25 gives 120.5 and so
  // 120.
  const int dpi = static_cast<int>(platform::ui::GetDpiScale(platform::ui::HandleOf(contentWnd)).x * kBaseDpi + 0.5);
  // Plain pointers for the catalog pages, borrowed from importers, which the caller keeps for the
  // whole call.
  std::vector<IYolImporter*> importerList;
  for (const platform::ComPtr<IYolImporter>& importer : importers) importerList.push_back(importer.Get());

  // Must be declared before the sheet. Locals are destroyed in reverse order, so the sheet is gone
  // before SheetPages returns or deletes the pages it showed.
  SheetPages pages(plugin);
  CTreeOptionsSheet sheet(QStringLiteral("Option"));
  // At 120 DPI this is 220 * 120 / 96 = 275 pixels; the images below come to 20.
  const int treeWidth = static_cast<int>(kTreeWidthAtBaseDpi * dpi / kBaseDpi);
  if (treeWidth >= 0) sheet.SetTreeWidth(treeWidth);
  const int imageSize = static_cast<int>(kTreeImageAtBaseDpi * dpi / kBaseDpi);
  sheet.SetDefaultImage(imageSize, DefaultTreeImage(imageSize));
  sheet.SetBranchText(QStringLiteral("Please select a sub-item"));

  const bool networkOpen = IsOpenStore(networkStore);
  auto& builtIn = pages.builtIn;
  // The local store's page has to stay first, since the sheet opens on the front entry.
  builtIn.push_back(std::make_unique<CPropCatalog>(product, setting, log, importerList, localStore, currentPreset));
  // An open network store gets a second catalog page of the same type, bound to that store.
  if (networkOpen)
    builtIn.push_back(std::make_unique<CPropCatalog>(product, setting, log, importerList, networkStore, currentPreset));
  if (Feature(product, kNetworkSharingFeature)) builtIn.push_back(std::make_unique<CPropNetwork>(setting));
  builtIn.push_back(std::make_unique<CPropStartup>(setting));
  builtIn.push_back(std::make_unique<CPropIconView>(product, setting, columnTable));
  builtIn.push_back(std::make_unique<CPropCalendarDateView>(product, setting, columnTable));
  builtIn.push_back(std::make_unique<CPropThumbnail>(product, setting));
  builtIn.push_back(std::make_unique<CPropFileCopy>(setting));
  builtIn.push_back(std::make_unique<CPropLabel>(setting, networkOpen));
  // The function itself is passed, not its result, so the page decides when to ask.
  builtIn.push_back(std::make_unique<CPropTargetButton>(product, setting, IsLivePlayerInstalled));
  if (Feature(product, kClipPropertiesFeature)) builtIn.push_back(std::make_unique<CPropClipProp>(setting));
  builtIn.push_back(std::make_unique<CPropTooltip>(setting));
  if (Feature(product, kMedicalInfoMaskFeature))
    builtIn.push_back(std::make_unique<CPropMedicalInfoMaskList>(setting, columnTable));
  for (const std::unique_ptr<CPropPage>& page : builtIn) sheet.AddPage(page.get(), page->Title());

  AddImporterPages(sheet, importers, pages);
  // Both the helper and its manager may be absent; then there are no exporter pages.
  if (exporters && exporters->Manager()) AddExporterPages(sheet, exporters->Manager(), pages);
  AddPluginPages(sheet, plugin, pages);

  // Added after the loop above has run, so it needs its own AddPage, and this places it behind the
  // contributed pages. Growing the vector moves only the unique_ptrs; the page addresses the sheet
  // already holds stay valid.
  builtIn.push_back(std::make_unique<CPropLicense>());
  sheet.AddPage(builtIn.back().get(), builtIn.back()->Title());

  sheet.SetActivePage(builtIn.front().get());
  // The result is fixed before the sheet and then the pages are destroyed on return.
  return sheet.DoModal();
}
