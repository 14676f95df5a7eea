#pragma once
// Loads the plug-ins of a folder: every file of the folder with the plug-in
// extension, in name order, that passes the plug-in file check
// (ImporterPluginFile.h) is loaded by its absolute path and handed to the
// caller, which creates its objects and keeps the module it wants. Each
// refused or failing file is logged and skipped.
//
// Threads: the caller's.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "common/log/JovLog.h"
#include "platform/win/Module.h"

// Called with each loaded library; the library is let go unless the caller
// keeps the module.
using LoadedPluginHandler = std::function<void(const std::filesystem::path& path, std::shared_ptr<platform::Module>)>;

// kind names the plug-ins in the log lines ("importer", "exporter").
void LoadPluginFolder(const std::filesystem::path& folder, std::string_view extension, const wchar_t* kind,
                      const CJovLog& log, const LoadedPluginHandler& loaded);
