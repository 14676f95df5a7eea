#pragma once
// The class factory of the exporter manager's one class: it takes the
// browser's log writer through IYolExporterManagerLogWriterAdapter and makes
// managers that scan its plug-in folder with that writer. An interface other
// than the manager's is answered as the factory's own, so the adapter can be
// reached through CreateInstance as well.

#include <filesystem>

#include "JovLogWriter.h"
#include "YolExporterManagerLogWriter.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerObject.h"

class CClassFactory final : public platform::ServerObject<IClassFactory, IYolExporterManagerLogWriterAdapter> {
 public:
  explicit CClassFactory(std::filesystem::path pluginFolder) : pluginFolder_(std::move(pluginFolder)) {}

  // Refuses aggregation (CLASS_E_NOAGGREGATION); any other failure leaves
  // out null and gives E_NOINTERFACE.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
  HRESULT LockServer(BOOL lock) noexcept override;
  // Managers made afterwards pass the writer to their plug-ins.
  HRESULT SetLogWriter(IJovLogWriter* log) noexcept override;

 private:
  const std::filesystem::path pluginFolder_;
  platform::ComPtr<IJovLogWriter> log_;
};

// DllGetClassObject's body for the plug-ins of pluginFolder:
// CLASS_E_CLASSNOTAVAILABLE for a class other than the manager's.
[[nodiscard]] HRESULT GetExporterManagerClassObject(const std::filesystem::path& pluginFolder, REFCLSID clsid,
                                                    REFIID iid, void** out);
