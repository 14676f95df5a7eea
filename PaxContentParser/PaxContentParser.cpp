// The exports of the content parser server: the platform's server
// scaffolding over its one class, the document.

#include "PaxContentParser.h"
#include "PaxContentParser/model/CContentParser.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"

namespace {

// Clients ask for the other document interfaces on the document itself. A
// document that cannot be made gives E_NOINTERFACE whatever the cause, as
// clients of the server have always seen it.
HRESULT CreateDocument(REFIID iid, void** out) {
  if (iid != IID_IPaxContentParser) return E_NOINTERFACE;
  IPaxContentParser* document = nullptr;
  if (FAILED(CContentParser::Create(&document))) return E_NOINTERFACE;
  *out = document;
  return S_OK;
}

constexpr platform::ServerClass kClasses[] = {
    {CLSID_PaxContentParser, L"Halden System Content XML Parser", L"Both", CreateDocument},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }

PLATFORM_EXPORT HRESULT DllRegisterServer() { return platform::RegisterServer(kClasses); }

PLATFORM_EXPORT HRESULT DllUnregisterServer() { return platform::UnregisterServer(kClasses); }
