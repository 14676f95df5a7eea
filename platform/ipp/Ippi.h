#pragma once
// The two-dimensional image calls of the performance primitives library
// that drawing code makes, as plain C++ the compiler vectorises. Steps are
// row pitches in bytes.

#include "platform/ipp/Ipps.h"

struct IppiSize {
  int width;
  int height;
};

inline constexpr IppStatus ippStsStepErr = static_cast<IppStatus>(-14);

// Sets every pixel of a four-channel 8-bit picture to the four values.
IppStatus ippiSet_8u_C4R(const Ipp8u value[4], Ipp8u* destination, int destinationStep, IppiSize size);
