#pragma once
// A getter's answer through its out pointer: E_POINTER when the caller gave
// none, else the value written there and S_OK.
//
//   HRESULT CClip::GetDuration(INT64* duration) noexcept { return platform::WriteOut(duration, duration_); }
//
// The value is worked out before the pointer is looked at, so it must be
// cheap and free of effects; a getter whose value is not keeps its own test.

#include <type_traits>

#include "platform/com/Result.h"

namespace platform {

template <typename T>
requires std::is_nothrow_copy_constructible_v<T> && std::is_nothrow_copy_assignable_v<T> HRESULT
WriteOut(T* out, std::type_identity_t<T> value)
noexcept {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace platform
