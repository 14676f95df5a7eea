#pragma once
// Loads the exporter manager library and makes the manager: the log writer
// is handed to the library first, then the manager is made. Only a library
// file of the program folder that no group or other user can write is
// opened. UI thread only.

#include <filesystem>

#include "JovLogWriter.h"
#include "YolExporterManager.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

// What the holder keeps of the manager library. Members go in reverse
// order: the manager, then the factory, then the library they came from.
struct ExporterManagerLibrary {
  platform::Module module;
  platform::ComPtr<IClassFactory> factory;
  platform::ComPtr<IYolExporterManager> manager;
};

// "YolExMan.dll" of the program folder, by absolute path.
std::filesystem::path ExporterManagerPath();

// The result of making the manager; E_FAIL when the library is missing or
// refused, or gives no class factory. A manager and factory held before are
// released first; the library and the new factory are kept whatever the
// result.
[[nodiscard]] HRESULT LoadExporterManagerLibrary(ExporterManagerLibrary& library, const std::filesystem::path& path,
                                                 IJovLogWriter* log);
