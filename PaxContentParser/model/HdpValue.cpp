/*
 * Reads and writes pairs and texts behind null checks, with E_FAIL for an unset optional. The text
 * getters lend the string's own buffer, so a pointer handed out must not be used after the next
 * set or unset.
 */
#include "PaxContentParser/model/HdpValue.h"

#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

HRESULT HdpGetPair(const HdpPair& pair, LONG* first, LONG* second) noexcept {
  if (!first || !second) return E_POINTER;
  if (!pair) return E_FAIL;
  *first = pair->first;
  *second = pair->second;
  return S_OK;
}

HRESULT HdpGetText(const HdpText& text, LPCWSTR* out) noexcept {
  if (!out) return E_POINTER;
  if (!text) return E_FAIL;
  *out = text->c_str();
  return S_OK;
}

HRESULT HdpSetText(HdpText& text, LPCWSTR in) noexcept {
  // Copying the text may throw and this function is noexcept, so the assignment runs inside the
  // guard.
  return platform::GuardResult([&] {
    if (in)
      text = in;
    else
      text.reset();
    return S_OK;
  });
}

HRESULT HdpGetFixedText(const std::wstring& text, LPCWSTR* out) noexcept {
  return platform::WriteOut(out, text.c_str());
}

HRESULT HdpSetFixedText(std::wstring& text, LPCWSTR in) noexcept {
  // A null credential used to be stored and crashed the writer later.
  if (!in) return E_POINTER;
  return platform::GuardResult([&] {
    text = in;
    return S_OK;
  });
}
