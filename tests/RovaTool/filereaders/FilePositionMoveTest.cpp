/*
 * Runs MovedFilePosition over a table of seeks, from position 10 in a 100-byte file, and compares
 * each answer with the position expected or with nullopt where the move is refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "RovaTool/filereaders/FilePositionMove.h"

namespace {

constexpr INT64 kCurrent = 10;
constexpr INT64 kSize = 100;
// The limit is inclusive and independent of the size: 1000 from the start lands, though the file
// ends at 100, and 1001 does not.
constexpr INT64 kLast = 1000;

TEST(FilePositionMove, LandsFromItsOriginOrNowhereOutOfReach) {
  struct Case {
    INT64 distance;
    INT moveMethod;
    std::optional<INT64> landed;
  } cases[] = {
      {5, FILE_BEGIN, 5},
      {-3, FILE_CURRENT, 7},
      {-10, FILE_END, 90},
      // Past the end is a position still: a read there finds nothing.
      {5, FILE_END, 105},
      {kLast, FILE_BEGIN, kLast},
      {kLast - kSize, FILE_END, kLast},
      {kLast + 1, FILE_BEGIN, std::nullopt},
      {-1, FILE_BEGIN, std::nullopt},
      {-kCurrent - 1, FILE_CURRENT, std::nullopt},
      {-kSize - 1, FILE_END, std::nullopt},
      {INT64_MAX, FILE_CURRENT, std::nullopt},
      {INT64_MAX, FILE_END, std::nullopt},
      {0, 3, std::nullopt},
      {0, -1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MovedFilePosition(kCurrent, kSize, c.distance, c.moveMethod, kLast), c.landed)
        << c.distance << " by " << c.moveMethod;
}

}  // namespace
