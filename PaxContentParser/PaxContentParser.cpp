// The exports of the content parser server.

#include <dlfcn.h>

#include "PaxContentParser.h"
#include "PaxContentParser/CClassFactory.h"
#include "platform/com/Export.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace {

constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);
constexpr wchar_t kClassName[] = L"Halden System Content XML Parser";

std::wstring ClassKeyPath() { return L"CLSID\\" + platform::GuidToString(CLSID_PaxContentParser); }

// The full path of this library, as the registration records it.
std::wstring LibraryPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ClassKeyPath), &info) || !info.dli_fname) return {};
  return platform::Utf8ToWide(info.dli_fname);
}

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != CLSID_PaxContentParser) return CLASS_E_CLASSNOTAVAILABLE;
  if (!out) return E_POINTER;
  IClassFactory* factory = nullptr;
  if (FAILED(CClassFactory::Create(&factory))) return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return CServerState::CanUnload() ? S_OK : S_FALSE; }

// Only the keys count: a value that cannot be written is not reported.
PLATFORM_EXPORT HRESULT DllRegisterServer() {
  platform::RegistryKey classKey;
  if (FAILED(platform::RegistryKey::Create(platform::RegistryRoot::ClassesRoot, ClassKeyPath(), classKey)))
    return SELFREG_E_CLASS;
  classKey.SetString(L"", kClassName);

  platform::RegistryKey serverKey;
  if (FAILED(platform::RegistryKey::Create(platform::RegistryRoot::ClassesRoot, ClassKeyPath() + L"\\InProcServer32",
                                           serverKey)))
    return SELFREG_E_CLASS;
  serverKey.SetString(L"", LibraryPath());
  serverKey.SetString(L"ThreadingModel", L"Both");
  return S_OK;
}

PLATFORM_EXPORT HRESULT DllUnregisterServer() {
  platform::DeleteRegistryTree(platform::RegistryRoot::ClassesRoot, ClassKeyPath());
  return S_OK;
}
