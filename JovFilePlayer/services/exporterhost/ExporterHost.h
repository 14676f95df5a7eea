#pragma once
// Finding the exporter plug-ins of the player: every ".jovex" file in the
// folder of the running program that passes the plug-in file check, loaded
// by its absolute path (common/exporters/JovExporterLoader.h). The frame keeps one
// module list and one exporter list for its life; the settings sheet builds
// temporary ones.
//
// Threads: the UI thread.

#include <filesystem>

#include "JovExporter.h"
#include "common/exporters/JovExporterLoader.h"

// Loads the plug-ins and sorts the exporters by internal name, ignoring case;
// a plug-in that is refused, fails to load or yields no exporter is logged
// and skipped. Always S_OK.
HRESULT EnumerateExporters(IJovProductPlayerSetting* product, IJovLogWriter* log, JovExporterModuleList& modules,
                           JovExporterList& exporters);
