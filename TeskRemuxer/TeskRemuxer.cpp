// The exports of the remux server: the platform's server scaffolding over
// its one class, whose factory makes the front objects.

#include "TeskRemuxer.h"
#include "TeskRemuxer/server/RemuxerObjects.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"

namespace {

constexpr platform::ServerClass kClasses[] = {
    {CLSID_TeskRemuxer, L"Halden System Tesk Remuxer Engine", L"Both", CreateRemuxerObject},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }

PLATFORM_EXPORT HRESULT DllRegisterServer() { return platform::RegisterServer(kClasses); }

PLATFORM_EXPORT HRESULT DllUnregisterServer() { return platform::UnregisterServer(kClasses); }
