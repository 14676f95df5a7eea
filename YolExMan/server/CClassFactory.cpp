#include "YolExMan/server/CClassFactory.h"

#include "YolExMan/manager/CYolExMan.h"
#include "platform/com/Boundary.h"

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  const HRESULT hr = iid == platform::IidOf<IUnknown>() || iid == platform::IidOf<IYolExporterManager>()
                         ? CYolExMan::Create(log_.Get(), pluginFolder_, iid, out)
                         : QueryInterface(iid, out);
  if (SUCCEEDED(hr)) return hr;
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CClassFactory::LockServer(BOOL lock) noexcept {
  platform::LockServer(lock != FALSE);
  return S_OK;
}

HRESULT CClassFactory::SetLogWriter(IJovLogWriter* log) noexcept {
  if (log != log_.Get()) log_ = platform::ComPtr<IJovLogWriter>(log);
  return S_OK;
}

HRESULT GetExporterManagerClassObject(const std::filesystem::path& pluginFolder, REFCLSID clsid, REFIID iid,
                                      void** out) {
  if (clsid != CLSID_YolExMan) return CLASS_E_CLASSNOTAVAILABLE;
  if (!out) return E_POINTER;
  return platform::GuardResult([&] {
    const platform::ComPtr<CClassFactory> factory(new CClassFactory(pluginFolder));
    return factory->QueryInterface(iid, out);
  });
}
