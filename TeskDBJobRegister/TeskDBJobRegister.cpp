// The exports of the job database server: the platform's server scaffolding
// over its one class.

#include "TeskDBJobRegister.h"
#include "TeskDBJobRegister/server/JobRegisterClass.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"

namespace {

constexpr platform::ServerClass kClasses[] = {
    {CLSID_TeskDBJobRegister, L"Halden System Paloma Tevro DB Job Register", L"Both", CreateJobRegisterObject},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }

PLATFORM_EXPORT HRESULT DllRegisterServer() { return platform::RegisterServer(kClasses); }

PLATFORM_EXPORT HRESULT DllUnregisterServer() { return platform::UnregisterServer(kClasses); }
