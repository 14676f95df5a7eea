#include "YolFileBrowser/presetpanel/ExporterManagerLoader.h"

#include "YolExporterManagerLogWriter.h"
#include "common/log/JovLog.h"
#include "common/plugins/ImporterPluginFile.h"
#include "platform/text/Utf.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);

// A library someone else could have replaced is not loaded into the browser
// (common/plugins/ImporterPluginFile.h); the check's handle stays open across the load.
bool IsTrustedLibrary(ImporterPluginFile& file, const std::filesystem::path& path, const CJovLog& log) {
  const std::wstring shown = platform::Utf8ToWide(path.string());
  const PluginFileVerdict verdict = file.Check(path);
  if (verdict == PluginFileVerdict::CannotOpen) {
    log.Error(L"exporter manager library not found : %s", shown.c_str());
    return false;
  }
  if (verdict != PluginFileVerdict::Accepted) {
    log.Error(L"exporter manager library refused : %s : %s", shown.c_str(), PluginFileVerdictText(verdict));
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path ExporterManagerPath() { return platform::ModulePath(L"YolExMan.dll"); }

HRESULT LoadExporterManagerLibrary(ExporterManagerLibrary& library, const std::filesystem::path& path,
                                   IJovLogWriter* log) {
  const CJovLog logger(log);
  // Objects of a library loaded before go before that library may go.
  library.manager.Reset();
  library.factory.Reset();
  ImporterPluginFile file;
  if (!path.is_absolute() || !IsTrustedLibrary(file, path, logger)) return E_FAIL;
  if (FAILED(library.module.LoadPath(path))) {
    logger.Error(L"exporter manager library cannot be loaded");
    return E_FAIL;
  }
  if (const PluginFileVerdict verdict = file.StillNamedBy(path); verdict != PluginFileVerdict::Accepted) {
    logger.Error(L"exporter manager library refused : %s : %s", platform::Utf8ToWide(path.string()).c_str(),
                 PluginFileVerdictText(verdict));
    library.module = platform::Module();
    return E_FAIL;
  }
  const auto getClassObject = library.module.Export<GetClassObjectFunction>("DllGetClassObject");
  if (getClassObject)
    getClassObject(CLSID_YolExMan, platform::IidOf<IClassFactory>(), library.factory.ReleaseAndGetVoidAddress());
  if (!library.factory) {
    logger.Error(L"exporter manager class factory not found");
    return E_FAIL;
  }
  platform::ComPtr<IYolExporterManagerLogWriterAdapter> adapter;
  if (SUCCEEDED(library.factory->CreateInstance(nullptr, platform::IidOf<IYolExporterManagerLogWriterAdapter>(),
                                                adapter.ReleaseAndGetVoidAddress())) &&
      adapter)
    adapter->SetLogWriter(log);
  adapter.Reset();
  platform::ComPtr<IYolExporterManager> manager;
  const HRESULT made = library.factory->CreateInstance(nullptr, platform::IidOf<IYolExporterManager>(),
                                                       manager.ReleaseAndGetVoidAddress());
  if (SUCCEEDED(made) && manager) library.manager = std::move(manager);
  return made;
}
