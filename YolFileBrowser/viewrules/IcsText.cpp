/*
 * Cuts text at separator characters and reads short decimal fields, with the signed reader taking
 * off one sign and leaving all other checks to the digit reader.
 */
#include "YolFileBrowser/viewrules/IcsText.h"

std::vector<std::wstring_view> SplitIcsText(std::wstring_view text, std::wstring_view separators) {
  std::vector<std::wstring_view> tokens;
  std::size_t begin = text.find_first_not_of(separators);
  while (begin != std::wstring_view::npos) {
    const std::size_t end = text.find_first_of(separators, begin);
    // The tokens are views into the caller's buffer, which must outlive them.
    tokens.push_back(text.substr(begin, end == std::wstring_view::npos ? std::wstring_view::npos : end - begin));
    if (end == std::wstring_view::npos) break;
    begin = text.find_first_not_of(separators, end);
  }
  return tokens;
}

std::optional<int> IcsDigits(std::wstring_view text) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop cannot overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  return value;
}

std::optional<int> IcsSignedNumber(std::wstring_view text) {
  const bool negative = !text.empty() && text.front() == L'-';
  // Only one sign goes: "-05" gives -5, while "+-5" and "-" are refused.
  if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) text.remove_prefix(1);
  const std::optional<int> value = IcsDigits(text);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}
