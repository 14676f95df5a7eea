#pragma once
// Where a move of a generic file reader's position lands.

#include <optional>

#include "RovaGenericFileReader.h"

// The position distance away from the file's start, the current position
// or the file's end (FILE_BEGIN, FILE_CURRENT, FILE_END); none for another
// method, a sum past 64 bits, or a position before 0 or after last.
std::optional<INT64> MovedFilePosition(INT64 current, INT64 size, INT64 distance, INT moveMethod, INT64 last) noexcept;
