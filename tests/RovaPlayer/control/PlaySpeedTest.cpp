/*
 * Checks the mapping between speed codes and signed steps in both directions, and that values
 * outside the table are refused. Negative steps play backward.
 */
#include <gtest/gtest.h>

#include "RovaPlayer/control/PlaySpeed.h"

namespace {

TEST(PlaySpeedTest, EachCodeSelectsItsStepAndBack) {
  const struct {
    INT code;
    INT step;
  } table[] = {{1, 16},   {2, -16},   {100, 8},   {101, 4},    {102, 2},    {103, 1},  {200, 32},
               {201, 64}, {202, 128}, {203, 256}, {250, 24},   {300, -8},   {301, -4}, {302, -2},
               {303, -1}, {400, -32}, {401, -64}, {402, -128}, {403, -256}, {450, -24}};
  for (const auto& row : table) {
    INT step = 0;
    ASSERT_TRUE(StepOfPlaySpeed(row.code, &step)) << row.code;
    EXPECT_EQ(step, row.step) << row.code;
    EXPECT_EQ(PlaySpeedOfStep(row.step), row.code) << row.step;
  }
}

TEST(PlaySpeedTest, OtherCodesAndStepsAreNoSpeed) {
  for (const INT code : {0, 3, 104, 204, 251, 304, 451, -1}) {
    // A value no code yields, so the check below shows that a refused code leaves the output
    // untouched.
    INT step = 99;
    EXPECT_FALSE(StepOfPlaySpeed(code, &step)) << code;
    EXPECT_EQ(step, 99) << code;
  }
  // -1 can mark a failure because it is no speed code itself.
  for (const INT step : {0, 3, 12, -12, 512}) EXPECT_EQ(PlaySpeedOfStep(step), -1) << step;
}

}  // namespace
