#pragma once
// The order in which the browser sorts texts for people: letter case is
// ignored and runs of the digits 0 to 9 compare by their value, so "Clip 2"
// comes before "Clip 10" and "abc" equals "ABC". Between runs, punctuation
// and other ASCII symbols come before numbers, and numbers before letters of
// any script. Texts that differ only in case or in leading zeros are equal.

#include <string>
#include <string_view>

// Negative, zero or positive as a comes before, with or after b.
int CompareNaturalText(std::wstring_view a, std::wstring_view b);

// A key whose plain lexicographic order is the order of CompareNaturalText,
// for sorting many texts without folding them again on every comparison.
// Keys compare as bytes (std::string's order) and hold no 0 byte, so a 0
// may end one key and start the next inside one string.
std::string NaturalSortKey(std::wstring_view text);
void AppendNaturalSortKey(std::wstring_view text, std::string& key);
