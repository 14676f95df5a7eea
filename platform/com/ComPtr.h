#pragma once
// Owning smart pointer for reference-counted interfaces.

#include <utility>

#include "platform/com/Unknown.h"

namespace platform {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes a reference of its own.
  explicit ComPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) noexcept {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Adopts a reference the caller already holds.
  static ComPtr Adopt(T* p) noexcept {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Releases the current pointer and returns the slot for an out-parameter.
  T** ReleaseAndGetAddressOf() noexcept {
    Reset();
    return &p_;
  }
  void** ReleaseAndGetVoidAddress() noexcept { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }

  // Hands the reference to the caller.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }

  // Stores a new reference for the caller in *out (null stays null).
  void CopyTo(T** out) const noexcept {
    *out = p_;
    if (p_) p_->AddRef();
  }

  void Reset() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

  template <typename U>
  HRESULT As(ComPtr<U>& out) const noexcept {
    if (!p_) return E_POINTER;
    // Queried into a fresh pointer first: out may be this very pointer.
    ComPtr<U> result;
    const HRESULT hr = p_->QueryInterface(IidOf<U>(), result.ReleaseAndGetVoidAddress());
    out = std::move(result);
    return hr;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// The interface I of object, or null when object is null or does not answer it.
template <typename I>
ComPtr<I> QueryAs(IUnknown* object) noexcept {
  ComPtr<I> result;
  // A failure leaves result null, which is the answer.
  if (object) (void)object->QueryInterface(IidOf<I>(), result.ReleaseAndGetVoidAddress());
  return result;
}

}  // namespace platform
