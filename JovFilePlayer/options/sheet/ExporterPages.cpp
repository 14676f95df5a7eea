#include "JovFilePlayer/options/sheet/ExporterPages.h"

#include <QIcon>
#include <QWidget>

#include "common/log/JovLog.h"

ExporterPages::~ExporterPages() {
  for (Page& entry : pages_) entry.source->DestroyPage(entry.page);
}

void ExporterPages::Add(CTreeOptionsSheet& sheet, const JovExporterList& exporters, bool movieExport,
                        IJovLogWriter* log) {
  const CJovLog logger(log);
  for (const platform::ComPtr<IJovExporter>& exporter : exporters) {
    _JOV_EXPORTER_DESC desc{};
    if (!exporter || FAILED(exporter->GetExporterDesc(&desc))) continue;
    if ((desc.kindFlags & JOV_EXPORTER_KIND_MOVIE) && !movieExport) continue;
    platform::ComPtr<IJovExporterPropPage> source;
    if (FAILED(exporter.As(source))) continue;
    const int count = source->GetPageCount();
    for (int index = 0; index < count; ++index) {
      QWidget* page = nullptr;
      const HRESULT created = source->CreatePage(index, &page);
      if (FAILED(created) || !page) {
        logger.Error(L"exporter page %d could not be created. error code : %08x", index,
                     static_cast<unsigned>(created));
        continue;
      }
      pages_.push_back({source, page});
      sheet.AddPage(page, page->windowTitle());
      QIcon icon;
      if (SUCCEEDED(source->GetIcon(index, 0, &icon))) {
        sheet.SetPageIcon(page, icon);
        // Exporters hand out shared icons, which stay valid once handed back.
        source->DestroyIcon(&icon);
      }
    }
  }
}
