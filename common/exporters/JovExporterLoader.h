#pragma once
// Finds the exporter plug-ins of a folder and creates their exporters: every
// "*.jovex" file that passes the plug-in file check (ImporterPluginFile.h) is
// loaded by its absolute path, logged, and asked through its entries
// (JovExporter.h). A library that yields no exporter is let go; the others
// stay loaded while their module is held: a host lets go of the exporters
// before their modules.
//
// Threads: the host's UI thread.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "JovExporter.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

struct JovExporterModule {
  std::filesystem::path path;
  std::shared_ptr<platform::Module> module;
};
using JovExporterModuleList = std::vector<JovExporterModule>;
using JovExporterList = std::vector<platform::ComPtr<IJovExporter>>;

// No plug-in makes more exporters than this; an enumerator that goes on is
// stopped there.
inline constexpr std::size_t kMaxExportersPerModule = 64;

// Loads the plug-ins of folder in name order, adds the modules that yielded
// an exporter to modules and their exporters to exporters, and sorts
// exporters by internal name, ignoring case. Each refused or failing file is
// logged and skipped. Always S_OK.
HRESULT LoadJovExportersFromFolder(const std::filesystem::path& folder, IJovProductPlayerSetting* product,
                                   IJovLogWriter* log, JovExporterModuleList& modules, JovExporterList& exporters);

// Creates the exporters of one loaded library through its enumerator entry
// when it has one, else through CreateJovExporter, and appends them to
// exporters. E_FAIL, logged, when the library has neither entry or yields no
// exporter.
[[nodiscard]] HRESULT LoadExportersFromModule(const platform::Module& module, IJovProductPlayerSetting* product,
                                              IJovLogWriter* log, JovExporterList& exporters);

// Ascending by internal name, ignoring case; an exporter whose description
// cannot be read sorts as an empty name.
void SortJovExporters(JovExporterList& exporters);
