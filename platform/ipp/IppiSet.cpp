/*
 * Fills a rectangle with one four-byte pixel, row by row, after checking pointers, size and step.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ipp/Ippi.h"

IppStatus ippiSet_8u_C4R(const Ipp8u value[4], Ipp8u* destination, int destinationStep, IppiSize size) {
  if (!value || !destination) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  if (destinationStep < size.width * 4) return ippStsStepErr;
  std::uint32_t pixel = 0;
  // Copying bytes keeps the channel order on any byte order and asks no alignment of value or row.
  std::memcpy(&pixel, value, sizeof(pixel));
  for (int y = 0; y < size.height; ++y) {
    Ipp8u* row = destination + static_cast<std::ptrdiff_t>(y) * destinationStep;
    for (int x = 0; x < size.width; ++x) std::memcpy(row + x * 4, &pixel, sizeof(pixel));
  }
  return ippStsNoErr;
}
