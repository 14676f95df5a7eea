/*
 * Loads a library on demand and resolves its entry points, with each lookup passing through Bind
 * first.
 */
#include "RovaReader/stills/LazyLibrary.h"

#include "platform/text/Utf.h"

HRESULT LazyLibrary::Bind(const CRovaLog& log) {
  // A failed load is remembered as well: later calls return the same error without retrying or
  // logging again.
  if (!bound_) {
    bound_ = module_.LoadPath(path_);
    if (FAILED(*bound_))
      log.Error(L"LoadLibrary(%s) failed : %08x", platform::Utf8ToWide(path_.string()).c_str(),
                static_cast<UINT>(*bound_));
  }
  return *bound_;
}

HRESULT LazyLibrary::EntryAddress(const char* name, void** address, const CRovaLog& log) {
  const HRESULT hr = Bind(log);
  if (FAILED(hr)) return hr;
  *address = module_.Symbol(name);
  if (*address) return S_OK;
  log.Error(L"GetProcAddress(%S) failed", name);
  return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
}
