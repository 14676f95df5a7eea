/*
 * Keeps an ordered list of texts in a vector and tests each position before using it.
 */
#include "PaxContentParser/model/CHdpTextList.h"

#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

// The cast makes negative positions huge, so one comparison covers both ends: -1 becomes
// 4294967295.
bool CHdpTextList::IsPosition(LONG position) const noexcept { return static_cast<ULONG>(position) < texts_.size(); }

LONG CHdpTextList::Count() const noexcept { return static_cast<LONG>(texts_.size()); }

HRESULT CHdpTextList::Get(LONG position, LPCWSTR* text) const noexcept {
  if (!IsPosition(position)) return E_INVALIDARG;
  return platform::WriteOut(text, texts_[static_cast<ULONG>(position)].c_str());
}

HRESULT CHdpTextList::Set(LONG position, LPCWSTR text) noexcept {
  if (!IsPosition(position)) return E_INVALIDARG;
  return platform::GuardResult([&] {
    // Removing moves later texts down: null at position 1 of A, B, C leaves A, C.
    if (text)
      texts_[static_cast<ULONG>(position)] = text;
    else
      texts_.erase(texts_.begin() + position);
    return S_OK;
  });
}

HRESULT CHdpTextList::Add(LPCWSTR text) noexcept {
  if (!text) return E_POINTER;
  return platform::GuardResult([&] {
    texts_.emplace_back(text);
    return S_OK;
  });
}
