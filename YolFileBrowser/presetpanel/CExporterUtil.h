#pragma once
// The holder of the exporter manager and the library it came from. Without
// a usable "YolExMan.dll" the holder stays empty, which the browser takes
// as "no browser-side exporters".

#include "JovLogWriter.h"
#include "YolExporterManager.h"
#include "YolFileBrowser/presetpanel/ExporterManagerLoader.h"

class CExporterUtil {
 public:
  // Null while no manager is held.
  IYolExporterManager* Manager() const { return library_.manager.Get(); }
  void SetManager(IYolExporterManager* manager) { library_.manager = platform::ComPtr<IYolExporterManager>(manager); }

  // Loads the manager library of the program folder and makes the manager.
  [[nodiscard]] HRESULT Load(IJovLogWriter* log) {
    return LoadExporterManagerLibrary(library_, ExporterManagerPath(), log);
  }

 private:
  ExporterManagerLibrary library_;
};

// The result of loading; the holder is empty after a failure.
[[nodiscard]] HRESULT LoadExporterManager(CExporterUtil& holder, IJovLogWriter* log);
