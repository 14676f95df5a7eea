#pragma once
// The one place where C++ exceptions stop at a library boundary. COM methods
// are noexcept; those whose body can throw catch in a function-try-block,
// and exports run their body through GuardResult, so a caller in another
// library only ever sees a result code.
//
//   HRESULT CRovaBuffer::SetLength(int length) noexcept try {
//     ...;
//     return S_OK;
//   } catch (...) {
//     return platform::ResultOfCurrentException();
//   }

#include <new>
#include <type_traits>

#include "platform/com/Result.h"

namespace platform {

// The result of the exception being handled: std::bad_alloc becomes
// E_OUTOFMEMORY and any other exception E_FAIL. Called only from a catch
// block, mostly the one of a COM method's function-try-block.
inline HRESULT ResultOfCurrentException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// Runs body and returns its result, or the result of what it threw.
template <typename Body>
requires std::is_same_v<std::invoke_result_t<Body&>, HRESULT> HRESULT GuardResult(Body&& body)
noexcept {
  try {
    return body();
  } catch (...) {
    return ResultOfCurrentException();
  }
}

}  // namespace platform
