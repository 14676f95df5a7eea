#pragma once
// The texts of a clip record, or of one of its companion objects, that the
// keyword filter searches, handed to a visitor in one call: the record keeps
// its own together in one buffer, rebuilt after any of them changes, and the
// medical information hands out its texts under one hold of its lock. A
// search over many clips then reads one block per clip instead of following
// each field to its own allocation or taking a lock for each.
// Threads: as the object's getters.

#include <functional>
#include <string_view>

#include "platform/com/Unknown.h"

struct IClipSearchTexts : IUnknown {
  // Calls visit with each text that is not empty in turn (which texts, in
  // which order, each implementation says) until visit returns true;
  // *visited tells whether it did. E_OUTOFMEMORY, with visit not called,
  // when the texts cannot be gathered. visit must not call back into the
  // object.
  [[nodiscard]] virtual HRESULT VisitSearchTexts(const std::function<bool(std::wstring_view)>& visit,
                                                 bool* visited) noexcept = 0;

 protected:
  ~IClipSearchTexts() = default;
};
PLATFORM_INTERFACE_ID(IClipSearchTexts, "9980777B-5E18-4B24-96C4-23CC54FCE633");
