#pragma once
// What each sort key reads of a clip and how it compares. A key reads one
// value from the record or one of its companion interfaces; a missing
// interface, a failing getter or a null text gives the key's missing value
// (an empty text, a number the table names, or no date).

#include <cstdint>
#include <limits>
#include <string>

#include "YolFileBrowser/viewrules/ClipSorter.h"

// A clip's value under one key.
struct ClipSortValue {
  std::wstring text;
  // The title key's project path, which decides between equal titles.
  std::wstring tieText;
  // Number keys: the value; time keys: milliseconds since 1601, or
  // kNoDate, which orders before every date.
  std::int64_t number = 0;
};

inline constexpr std::int64_t kNoDate = std::numeric_limits<std::int64_t>::min();

enum class ClipSortComparison {
  // Natural text order of text, then of tieText.
  Text,
  // Signed order of number; unsigned and 32-bit values are widened.
  Number,
};

struct ClipSortRule {
  ClipSortComparison comparison;
  // The first direction is the falling order (labels, favourites, age).
  bool firstFalling;
  // Sets every field the comparison looks at, so that one value may be
  // reused for clip after clip.
  void (*read)(IYolClipInfo& clip, ClipSortValue& value);
};

const ClipSortRule& ClipSortRuleOf(ClipSortKey key);
