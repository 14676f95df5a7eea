#pragma once
// GUID with the registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win/Types.h"

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) noexcept {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  friend constexpr bool operator<(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    return false;
  }
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline constexpr GUID GUID_NULL{};

namespace platform {

namespace guid_detail {

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hex value of a character of any width, or -1.
template <typename Char>
constexpr int Digit(Char c) {
  const auto code = static_cast<std::make_unsigned_t<Char>>(c);
  return code < 128 ? HexValue(static_cast<char>(code)) : -1;
}

template <typename Char>
constexpr std::optional<GUID> Parse(std::basic_string_view<Char> text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  constexpr int dashes[] = {8, 13, 18, 23};
  std::uint8_t bytes[16] = {};
  int byte = 0;
  for (int i = 0; i < 36;) {
    if (i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3]) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = Digit(text[i]);
    const int low = Digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  GUID g{};
  g.Data1 =
      (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

}  // namespace guid_detail

// Compile-time GUID from its text form, with or without braces. A malformed
// literal is a compile error when used in a constant expression.
consteval GUID MakeGuid(const char* text) {
  const auto parsed = guid_detail::Parse(std::string_view(text));
  if (!parsed) throw "malformed GUID literal";
  return *parsed;
}

std::optional<GUID> ParseGuid(std::string_view text);
std::optional<GUID> ParseGuid(std::wstring_view text);

// Upper-case text form with braces, as the registry writes it.
std::wstring GuidToString(const GUID& guid);
std::string GuidToUtf8(const GUID& guid);

// The interface ID of an interface type; every interface declares its own
// with PLATFORM_INTERFACE_ID.
template <typename Interface>
struct InterfaceId;

template <typename Interface>
constexpr const IID& IidOf() noexcept {
  return InterfaceId<Interface>::value;
}

}  // namespace platform

// Declares IID_<Interface> and binds it to the interface type for IidOf<>.
#define PLATFORM_INTERFACE_ID(Interface, text)                     \
  inline constexpr IID IID_##Interface = platform::MakeGuid(text); \
  template <>                                                      \
  struct platform::InterfaceId<Interface> {                        \
    static constexpr const IID& value = IID_##Interface;           \
  }
