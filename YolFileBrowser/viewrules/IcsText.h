#pragma once
// The text pieces of an iCalendar line. Numbers are read strictly: a field
// whose characters are not what its width promises is refused rather than
// read up to its first stray character.

#include <optional>
#include <string_view>
#include <vector>

// The maximal runs of characters that are none of separators, in order;
// never an empty run.
std::vector<std::wstring_view> SplitIcsText(std::wstring_view text, std::wstring_view separators);
// A field of 1 to 9 decimal digits and nothing else.
std::optional<int> IcsDigits(std::wstring_view text);
// An optional sign followed by 1 to 9 decimal digits and nothing else.
std::optional<int> IcsSignedNumber(std::wstring_view text);
