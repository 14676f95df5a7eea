/*
 * Translates speed codes to signed steps and back by scanning one table, so the two directions
 * agree only while each code and each step appears in it once.
 */
#include "RovaPlayer/control/PlaySpeed.h"

#include <iterator>

namespace {

struct Speed {
  INT code;
  INT step;
};

// A step of 16 is normal speed; 24 advances one and a half frames, -8 goes back half a frame.
constexpr Speed kSpeeds[] = {
    {PlaySpeed_Forward, 16},         {PlaySpeed_Backward, -16},      {PlaySpeed_ForwardHalf, 8},
    {PlaySpeed_ForwardQuarter, 4},   {PlaySpeed_ForwardEighth, 2},   {PlaySpeed_ForwardSixteenth, 1},
    {PlaySpeed_Forward2x, 32},       {PlaySpeed_Forward4x, 64},      {PlaySpeed_Forward8x, 128},
    {PlaySpeed_Forward16x, 256},     {PlaySpeed_Forward1_5x, 24},    {PlaySpeed_BackwardHalf, -8},
    {PlaySpeed_BackwardQuarter, -4}, {PlaySpeed_BackwardEighth, -2}, {PlaySpeed_BackwardSixteenth, -1},
    {PlaySpeed_Backward2x, -32},     {PlaySpeed_Backward4x, -64},    {PlaySpeed_Backward8x, -128},
    {PlaySpeed_Backward16x, -256},   {PlaySpeed_Backward1_5x, -24},
};

}  // namespace

bool StepOfPlaySpeed(INT code, INT* step) {
  for (const Speed& speed : kSpeeds) {
    if (speed.code != code) continue;
    *step = speed.step;
    return true;
  }
  // The output stays unwritten here, so the caller's step keeps its value.
  return false;
}

// Only an exact step matches: 3 lies between two entries and finds none.
INT PlaySpeedOfStep(INT step) {
  for (const Speed& speed : kSpeeds)
    if (speed.step == step) return speed.code;
  return -1;
}
