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
inline constexpr IppStatus ippStsBadArgErr = static_cast<IppStatus>(-5);

// Sets every pixel of a four-channel 8-bit picture to the four values.
IppStatus ippiSet_8u_C4R(const Ipp8u value[4], Ipp8u* destination, int destinationStep, IppiSize size);

// The rest draws overlays: one-channel arithmetic in place (a row of the
// region may be the colour bytes of one four-byte pixel, with a step of 4),
// and four-channel pixels whose fourth byte is alpha.

// Each sample becomes sample x value / 2^scaleFactor, rounded to nearest
// with ties to even, saturated; scaleFactor 0 to 31.
IppStatus ippiMulC_8u_C1IRSfs(Ipp8u value, Ipp8u* sourceDestination, int step, IppiSize size, int scaleFactor);
// Each sample becomes (sample + value) / 2^scaleFactor, rounded as above
// and saturated.
IppStatus ippiAddC_8u_C1IRSfs(Ipp8u value, Ipp8u* sourceDestination, int step, IppiSize size, int scaleFactor);
// Multiplies the three colour bytes of each pixel by its alpha / 255,
// rounded to nearest.
IppStatus ippiAlphaPremul_8u_AC4IR(Ipp8u* sourceDestination, int step, IppiSize size);

enum IppiAlphaType : int {
  ippAlphaOverPremul = 7,
};
// Premultiplied "over": destination = source + under x (255 - source
// alpha) / 255 per byte, alpha included, rounded to nearest and saturated.
// Only ippAlphaOverPremul is known; under and destination may be the same
// picture.
IppStatus ippiAlphaComp_8u_AC4R(const Ipp8u* source, int sourceStep, const Ipp8u* under, int underStep,
                                Ipp8u* destination, int destinationStep, IppiSize size, IppiAlphaType alphaType);
