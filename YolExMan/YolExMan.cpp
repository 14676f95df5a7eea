// The exports of the exporter manager server: its class factory over the
// plug-ins of the program folder, and the platform's server scaffolding for
// the unload count and the registration.

#include "YolExMan/server/CClassFactory.h"
#include "YolExporterManagerLogWriter.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"
#include "platform/win/Module.h"

namespace {

// For registration only: DllGetClassObject makes its own factory.
constexpr platform::ServerClass kClasses[] = {
    {CLSID_YolExMan, L"Halden System Fernhill Exporter Manager", L"Both", nullptr},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return GetExporterManagerClassObject(platform::ProgramFolder(), clsid, iid, out);
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }

PLATFORM_EXPORT HRESULT DllRegisterServer() { return platform::RegisterServer(kClasses); }

PLATFORM_EXPORT HRESULT DllUnregisterServer() { return platform::UnregisterServer(kClasses); }
