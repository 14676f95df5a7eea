#pragma once
// The reference count of a COM object: its count after one more reference,
// that reference given back.

#include "platform/com/Unknown.h"

inline ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}
