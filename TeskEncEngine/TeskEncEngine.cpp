// The exports of the encode engine server: the platform's server
// scaffolding over its one class, whose factory makes the composite
// encoders.

#include "TeskEncEngine.h"
#include "TeskEncEngine/server/EngineComposites.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"

namespace {

constexpr platform::ServerClass kClasses[] = {
    {CLSID_TeskEncoderEngine, L"Halden System Paloma Tevro Encoder Engine", L"Both", CreateEngineObject},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }

PLATFORM_EXPORT HRESULT DllRegisterServer() { return platform::RegisterServer(kClasses); }

PLATFORM_EXPORT HRESULT DllUnregisterServer() { return platform::UnregisterServer(kClasses); }
