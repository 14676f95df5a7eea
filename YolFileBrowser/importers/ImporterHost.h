#pragma once
// The importer host: finds the importer plug-ins (".yoli" files of the
// program folder), loads those that pass the file checks and creates their
// importers. A plug-in that fails at any step is unloaded and logged; the
// others are loaded all the same.
//
// Threads: the UI thread, once while the main frame is created.

#include <filesystem>
#include <memory>
#include <vector>

#include "YolImporter.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

// One loaded plug-in that yielded at least one importer. The library stays
// loaded while any copy of the owner lives.
struct ImporterModule {
  std::filesystem::path path;
  std::shared_ptr<platform::Module> owner;
};
using ImporterModuleList = std::vector<ImporterModule>;
// Each entry holds one reference. Every importer must be released before the
// module entry that holds its library.
using ImporterList = std::vector<platform::ComPtr<IYolImporter>>;

// A plug-in may offer many importers through its enumerator, but not without end.
inline constexpr std::size_t kMaxImportersPerModule = 64;

// Loads the plug-ins of the running program's folder, taken from the
// program's own file (/proc/self/exe); when that cannot be read nothing is
// loaded. Always S_OK.
HRESULT LoadImporters(IYolProductBrowserSetting* product, IJovLogWriter* log, ImporterModuleList& modules,
                      ImporterList& importers);

// The same for the plug-ins of one folder, in the order of their names.
HRESULT LoadImportersFromFolder(const std::filesystem::path& folder, IYolProductBrowserSetting* product,
                                IJovLogWriter* log, ImporterModuleList& modules, ImporterList& importers);

// Creates the importers of one loaded plug-in and appends them. S_OK when at
// least one was appended, E_FAIL otherwise.
[[nodiscard]] HRESULT CreateImportersFromModule(const platform::Module& module, IYolProductBrowserSetting* product,
                                                IJovLogWriter* log, ImporterList& importers);

// Logs the importer's names and its plug-in's file version.
void LogImporterInfo(IYolImporter* importer, const CJovLog& log);
