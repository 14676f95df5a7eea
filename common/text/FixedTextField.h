#pragma once
// Writing text into the fixed wide-character fields of the records handed
// between modules: what does not fit is cut at the last whole character, so
// the field always ends in a terminator and never holds half of a UTF-16
// pair; the rest of the field is cleared.

#include <cstddef>
#include <string_view>

// Copies at most capacity - 1 characters of text into field, terminated.
void CopyToFixedField(wchar_t* field, std::size_t capacity, std::wstring_view text);

template <std::size_t N>
void CopyToFixedField(wchar_t (&field)[N], std::wstring_view text) {
  CopyToFixedField(field, N, text);
}
