#pragma once
// The pages the exporter plug-ins add to the player's options sheet. Every
// page goes back to the exporter that made it through DestroyPage when the
// set goes, which must be after the sheet has let go of the pages.
//
// Threads: the UI thread.

#include <vector>

#include "JovExporter.h"
#include "JovLogWriter.h"
#include "common/exporters/JovExporterLoader.h"
#include "common/ui/TreeOptionsSheet.h"
#include "platform/com/ComPtr.h"

class ExporterPages {
 public:
  ExporterPages() = default;
  ExporterPages(const ExporterPages&) = delete;
  ExporterPages& operator=(const ExporterPages&) = delete;
  ~ExporterPages();

  // Adds the pages of every exporter in list order; movie exporters only
  // when movieExport. A page the exporter fails to make is left out and logged.
  void Add(CTreeOptionsSheet& sheet, const JovExporterList& exporters, bool movieExport, IJovLogWriter* log);

 private:
  struct Page {
    platform::ComPtr<IJovExporterPropPage> source;
    QWidget* page;
  };
  std::vector<Page> pages_;
};
