#pragma once
// The COM-style base interfaces. Objects destroy themselves in Release; no
// caller deletes an interface pointer, so IUnknown has no destructor slot.

#include "platform/com/Guid.h"
#include "platform/com/Result.h"

struct IUnknown {
  [[nodiscard]] virtual HRESULT QueryInterface(REFIID iid, void** out) noexcept = 0;
  virtual ULONG AddRef() noexcept = 0;
  virtual ULONG Release() noexcept = 0;

 protected:
  ~IUnknown() = default;
};
PLATFORM_INTERFACE_ID(IUnknown, "00000000-0000-0000-C000-000000000046");

struct IClassFactory : IUnknown {
  [[nodiscard]] virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept = 0;
  virtual HRESULT LockServer(BOOL lock) noexcept = 0;

 protected:
  ~IClassFactory() = default;
};
PLATFORM_INTERFACE_ID(IClassFactory, "00000001-0000-0000-C000-000000000046");

// Signatures of the exports of an in-process COM server.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
