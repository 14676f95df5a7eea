#pragma once
// Reference counting and QueryInterface for COM-style objects, and the
// creation routine every factory export uses.
//
//   class CRovaBuffer final : public platform::ComObject<IRovaBuffer> { ... };
//   return platform::CreateComObject<CRovaBuffer, IRovaBuffer>(out, init, args...);

#include <atomic>
#include <concepts>
#include <new>
#include <utility>

#include "platform/com/Unknown.h"

namespace platform {

// Implements IUnknown for an object that answers the listed interfaces.
// IUnknown gives the first interface. The count starts at 0; the creation
// routine leaves it at 1, the caller's reference, and the Release that
// reaches 0 destroys the object.
template <typename Primary, typename... Others>
class ComObject : public Primary, public Others... {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (!out) return E_POINTER;
    void* found = FindInterface(iid);
    if (!found) return E_NOINTERFACE;
    *out = found;
    AddRef();
    return S_OK;
  }

  ULONG AddRef() noexcept override { return ++references_; }

  ULONG Release() noexcept override {
    const ULONG remaining = --references_;
    if (remaining == 0) delete this;
    return remaining;
  }

  virtual ~ComObject() = default;

 protected:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // The object's interface for iid, or null. A class with further faces
  // (such as a forwarded one) overrides this and falls back on it.
  virtual void* FindInterface(REFIID iid) noexcept {
    if (iid == IidOf<IUnknown>() || iid == IidOf<Primary>()) return static_cast<Primary*>(this);
    void* found = nullptr;
    ((found = found ? found : (iid == IidOf<Others>() ? static_cast<Others*>(this) : nullptr)), ...);
    return found;
  }

 private:
  std::atomic<ULONG> references_{0};
};

// An initialisation step that does nothing.
struct NoInit {
  template <typename Object>
  HRESULT operator()(Object&) const noexcept {
    return S_OK;
  }
};

// The creation routine of every factory: construct, run the initialisation
// step, query the primary interface into out. A failure destroys the
// half-built object and leaves out untouched; allocation failure during
// construction gives E_OUTOFMEMORY, any other exception E_FAIL.
template <typename Object, typename Interface, typename Init, typename... Args>
requires std::invocable<Init, Object&> HRESULT CreateComObject(Interface** out, Init&& init, Args&&... args)
noexcept {
  if (!out) return E_POINTER;
  Object* object = nullptr;
  try {
    object = new Object(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  // The routine holds a reference of its own while the object initialises,
  // so that the step may hand the object out and drop it again.
  object->AddRef();
  HRESULT hr = E_FAIL;
  try {
    hr = std::forward<Init>(init)(*object);
    if (SUCCEEDED(hr)) {
      Interface* result = nullptr;
      hr = object->QueryInterface(IidOf<Interface>(), reinterpret_cast<void**>(&result));
      if (SUCCEEDED(hr)) {
        object->Release();
        *out = result;
        return hr;
      }
    }
  } catch (...) {
    hr = E_FAIL;
  }
  object->Release();
  return hr;
}

}  // namespace platform
