/*
 * Checks that WriteOut stores a value and returns S_OK, or returns E_POINTER for a null pointer.
 */
#include "platform/com/OutValue.h"

#include <gtest/gtest.h>

#include "platform/win/Types.h"

namespace {

struct Pair {
  int first;
  const wchar_t* second;
};

TEST(OutValue, WritesThroughAPointerAndRefusesNone) {
  INT64 duration = -1;
  EXPECT_EQ(platform::WriteOut(&duration, 4200), S_OK);
  EXPECT_EQ(duration, 4200);

  Pair pair{};
  EXPECT_EQ(platform::WriteOut(&pair, {7, L"seven"}), S_OK);
  EXPECT_EQ(pair.first, 7);
  EXPECT_STREQ(pair.second, L"seven");

  // nullptr gives no type to deduce, so the type is named.
  EXPECT_EQ(platform::WriteOut<INT64>(nullptr, 4200), E_POINTER);
  EXPECT_EQ(platform::WriteOut<Pair>(nullptr, {7, L"seven"}), E_POINTER);
}

}  // namespace
