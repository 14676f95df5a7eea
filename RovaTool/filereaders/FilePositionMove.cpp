/*
 * Turns a seek request into an absolute position with checked 64-bit sums, so a caller gets a
 * position from 0 to last or nothing.
 */
#include "RovaTool/filereaders/FilePositionMove.h"

std::optional<INT64> MovedFilePosition(INT64 current, INT64 size, INT64 distance, INT moveMethod, INT64 last) noexcept {
  INT64 position = 0;
  bool overflow = false;
  if (moveMethod == FILE_BEGIN)
    position = distance;
  else if (moveMethod == FILE_CURRENT)
    overflow = __builtin_add_overflow(current, distance, &position);
  else if (moveMethod == FILE_END)
    overflow = __builtin_add_overflow(size, distance, &position);
  else
    return std::nullopt;
  // With a size of 100, FILE_END and -10 give 90; last itself is accepted.
  if (overflow || position < 0 || position > last) return std::nullopt;
  return position;
}
