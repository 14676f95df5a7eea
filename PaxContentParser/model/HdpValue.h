#pragma once
// The value kinds of the content model. A getter leaves its out argument
// unwritten when it fails; a setter that runs out of memory gives
// E_OUTOFMEMORY and leaves the value as it was.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/com/Result.h"

// An optional value: E_FAIL while unset.
template <typename T>
[[nodiscard]] HRESULT HdpGetValue(const std::optional<T>& value,
                                  T* out) noexcept(std::is_nothrow_copy_assignable_v<T>) {
  if (!out) return E_POINTER;
  if (!value) return E_FAIL;
  *out = *value;
  return S_OK;
}

// A value set by pointer: null makes it unset.
template <typename T>
[[nodiscard]] HRESULT HdpSetValue(std::optional<T>& value,
                                  const T* in) noexcept(std::is_nothrow_copy_constructible_v<T>) {
  if (in)
    value = *in;
  else
    value.reset();
  return S_OK;
}

// An integer set by value: once set it stays set.
[[nodiscard]] inline HRESULT HdpSetInteger(std::optional<LONG>& value, LONG in) noexcept {
  value = in;
  return S_OK;
}

using HdpPair = std::optional<std::pair<LONG, LONG>>;

[[nodiscard]] HRESULT HdpGetPair(const HdpPair& pair, LONG* first, LONG* second) noexcept;

[[nodiscard]] inline HRESULT HdpSetPair(HdpPair& pair, LONG first, LONG second) noexcept {
  pair.emplace(first, second);
  return S_OK;
}

// Text: the getter hands out a pointer into the object's own copy; null
// unsets, an empty text is a value.
using HdpText = std::optional<std::wstring>;

[[nodiscard]] HRESULT HdpGetText(const HdpText& text, LPCWSTR* out) noexcept;
[[nodiscard]] HRESULT HdpSetText(HdpText& text, LPCWSTR in) noexcept;

// Fixed text: always present, never set from null.
[[nodiscard]] HRESULT HdpGetFixedText(const std::wstring& text, LPCWSTR* out) noexcept;
[[nodiscard]] HRESULT HdpSetFixedText(std::wstring& text, LPCWSTR in) noexcept;
