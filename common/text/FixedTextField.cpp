#include "common/text/FixedTextField.h"

#include <algorithm>

namespace {

// A UTF-16 high surrogate, the first half of a character outside the basic plane.
bool IsLeadingHalf(wchar_t c) {
  const auto unit = static_cast<unsigned long>(c);
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

void CopyToFixedField(wchar_t* field, std::size_t capacity, std::wstring_view text) {
  if (capacity == 0) return;
  std::size_t length = std::min(text.size(), capacity - 1);
  if (length < text.size() && length > 0 && IsLeadingHalf(text[length - 1])) --length;
  std::copy_n(text.data(), length, field);
  std::fill(field + length, field + capacity, L'\0');
}
