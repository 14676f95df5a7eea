#pragma once
// The one-dimensional signal calls of the performance primitives library
// that media code makes: aligned memory, zeroing, copies and 16-bit byte
// swapping, as plain C++ the compiler vectorises. Lengths are 64-bit, so no
// caller cuts a size to 32 bits on the way in.

#include <cstdint>

using Ipp8u = std::uint8_t;
using Ipp16u = std::uint16_t;
using IppSizeL = std::int64_t;

enum IppStatus : int {
  ippStsNoErr = 0,
  ippStsSizeErr = -6,
  ippStsNullPtrErr = -8,
};

// A block of length bytes whose address is a multiple of 64; null for a
// length of 0 or below, or when memory runs out. Freed with ippsFree.
Ipp8u* ippsMalloc_8u_L(IppSizeL length);
void ippsFree(void* block);

IppStatus ippsZero_8u_L(Ipp8u* destination, IppSizeL length);
// The ranges must not overlap.
IppStatus ippsCopy_8u_L(const Ipp8u* source, Ipp8u* destination, IppSizeL length);
// Swaps the two bytes of each 16-bit value in place.
IppStatus ippsSwapBytes_16u_I(Ipp16u* values, IppSizeL length);
