#pragma once
// Euclid's algorithm, for reducing frame rates and aspect ratios.

#include "platform/win/Types.h"

// b when a is 0, so 0 only when both are.
constexpr UINT GreatestCommonDivisor(UINT a, UINT b) {
  while (a != 0) {
    const UINT rest = b % a;
    b = a;
    a = rest;
  }
  return b;
}
