#include "JovFilePlayer/services/exporterhost/ExporterHost.h"

#include "platform/win/Module.h"

HRESULT EnumerateExporters(IJovProductPlayerSetting* product, IJovLogWriter* log, JovExporterModuleList& modules,
                           JovExporterList& exporters) {
  return LoadJovExportersFromFolder(platform::ProgramFolder(), product, log, modules, exporters);
}
