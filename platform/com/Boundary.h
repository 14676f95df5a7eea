#pragma once
// The one place where C++ exceptions stop at a library boundary. Exports and
// COM methods that can allocate run their body through GuardResult, so a
// caller in another library only ever sees a result code.
//
//   HRESULT CRovaBuffer::SetLength(int length) {
//     return platform::GuardResult([&] { ...; return S_OK; });
//   }

#include <new>
#include <type_traits>

#include "platform/com/Result.h"

namespace platform {

// Runs body and returns its result; std::bad_alloc becomes E_OUTOFMEMORY and
// any other exception E_FAIL.
template <typename Body>
requires std::is_same_v<std::invoke_result_t<Body&>, HRESULT> HRESULT GuardResult(Body&& body)
noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace platform
