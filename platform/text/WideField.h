#pragma once
// Fixed-width wide text fields of records that cross libraries: a text is
// copied whole with its terminator, or the field is left empty.

#include <cstddef>
#include <cwchar>
#include <string_view>

namespace platform {

// False, with the field emptied, when text does not fit with its terminator.
template <std::size_t N>
[[nodiscard]] bool CopyToWideField(wchar_t (&field)[N], std::wstring_view text) {
  if (text.size() >= N) {
    field[0] = L'\0';
    return false;
  }
  std::wmemcpy(field, text.data(), text.size());
  field[text.size()] = L'\0';
  return true;
}

}  // namespace platform
