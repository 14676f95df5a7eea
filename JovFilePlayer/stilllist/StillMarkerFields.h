#pragma once
// Writing text into the marker record's fixed fields: what does not fit is
// cut at the last whole character, so the field always ends in a
// terminator and never holds half of a character.

#include <cstddef>
#include <string_view>

// Copies at most capacity - 1 characters of text into field, terminated.
void CopyToMarkerField(wchar_t* field, std::size_t capacity, std::wstring_view text);

template <std::size_t N>
void CopyToMarkerField(wchar_t (&field)[N], std::wstring_view text) {
  CopyToMarkerField(field, N, text);
}
