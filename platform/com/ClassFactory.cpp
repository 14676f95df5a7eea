#include "platform/com/ClassFactory.h"

#include "platform/com/Boundary.h"

namespace platform {

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  if (outer) return CLASS_E_NOAGGREGATION;
  return GuardResult([&] { return class_.create(iid, out); });
}

HRESULT ClassFactory::LockServer(BOOL lock) noexcept try {
  platform::LockServer(lock != FALSE);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

}  // namespace platform
