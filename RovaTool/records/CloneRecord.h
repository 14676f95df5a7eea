#pragma once

#include "platform/com/Unknown.h"

// Clone of a record: a new object from the same creation routine goes to
// out first, then the source copies itself into it. When the copy fails the
// new object stays in out for the caller to release.
template <typename Interface, typename Create>
[[nodiscard]] HRESULT CloneRecord(Interface* source, Interface** out, Create create) {
  if (!out) return E_POINTER;
  Interface* copy = nullptr;
  const HRESULT hr = create(&copy);
  if (FAILED(hr)) return hr;
  *out = copy;
  return source->CopyTo(copy);
}
