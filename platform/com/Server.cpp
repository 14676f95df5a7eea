#include "platform/com/Server.h"

#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace platform {

namespace {

std::wstring ClassKeyPath(const CLSID& clsid) { return L"CLSID\\" + GuidToString(clsid); }

// The file of the library this code lies in: the platform library is
// linked into each server, so that is the server's own file.
std::wstring ServerLibraryPath() {
  Dl_info info{};
  // dladdr reports failure as 0; the address of this very function picks out the library it was
  // linked into.
  if (!dladdr(reinterpret_cast<void*>(&ServerLibraryPath), &info) || !info.dli_fname) return {};
  return Utf8ToWide(info.dli_fname);
}

}  // namespace

HRESULT GetServerClassObject(std::span<const ServerClass> classes, REFCLSID clsid, REFIID iid, void** out) {
  const auto found =
      std::find_if(classes.begin(), classes.end(), [&](const ServerClass& entry) { return entry.clsid == clsid; });
  if (found == classes.end()) return CLASS_E_CLASSNOTAVAILABLE;
  // Checked after the lookup, so an unknown class with a null out still yields
  // CLASS_E_CLASSNOTAVAILABLE.
  if (!out) return E_POINTER;
  IClassFactory* factory = nullptr;
  if (FAILED(CreateComObject<ClassFactory>(&factory, NoInit{}, *found))) return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT hr = factory->QueryInterface(iid, out);
  // Drops the creation reference: after a successful query the caller's own reference keeps the
  // factory alive, otherwise it is destroyed here.
  factory->Release();
  return hr;
}

HRESULT CanUnloadServer() { return ServerCanUnload() ? S_OK : S_FALSE; }

HRESULT RegisterServer(std::span<const ServerClass> classes) {
  return GuardResult([&] {
    const std::wstring libraryPath = ServerLibraryPath();
    for (const ServerClass& entry : classes) {
      const std::wstring classKeyPath = ClassKeyPath(entry.clsid);
      RegistryKey classKey;
      if (FAILED(RegistryKey::Create(RegistryRoot::ClassesRoot, classKeyPath, classKey))) return SELFREG_E_CLASS;
      if (FAILED(classKey.SetString(L"", entry.name))) return SELFREG_E_CLASS;
      RegistryKey serverKey;
      if (FAILED(RegistryKey::Create(RegistryRoot::ClassesRoot, classKeyPath + L"\\InProcServer32", serverKey)))
        return SELFREG_E_CLASS;
      if (FAILED(serverKey.SetString(L"", libraryPath)) ||
          FAILED(serverKey.SetString(L"ThreadingModel", entry.threadingModel)))
        return SELFREG_E_CLASS;
    }
    return S_OK;
  });
}

HRESULT UnregisterServer(std::span<const ServerClass> classes) {
  return GuardResult([&] {
    // Best effort: a class that is not registered, or a store that cannot
    // be reached, leaves nothing to remove.
    for (const ServerClass& entry : classes)
      (void)DeleteRegistryTree(RegistryRoot::ClassesRoot, ClassKeyPath(entry.clsid));
    return S_OK;
  });
}

}  // namespace platform
