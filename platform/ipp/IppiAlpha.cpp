/*
 * Does byte-per-channel pixel arithmetic: scaling or offsetting samples by a constant,
 * premultiplying colours by alpha, and laying one premultiplied picture over another. Each public
 * call validates its pointers, size and row steps through CheckRegion before it touches a pixel,
 * then walks the rows by a step in bytes, so padding after a row stays as it was. No state is kept
 * between calls.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/ipp/Ippi.h"

namespace {

IppStatus CheckRegion(const void* pointer, int step, IppiSize size, int bytesPerPixel) {
  if (!pointer) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  // The step counts bytes and must cover a whole row: 10 pixels of 4 bytes need at least 40. A
  // negative step fails here as well.
  if (step < size.width * bytesPerPixel) return ippStsStepErr;
  return ippStsNoErr;
}

// value / 2^shift, ties to even, saturated to a byte.
Ipp8u ShiftRoundEven(std::uint64_t value, int shift) {
  std::uint64_t quotient = value >> shift;
  // With a shift of 0 nothing is cut off, and half below would need a shift by -1. With shift 1, 5
  // gives 2 remainder 1, a tie that stays at the even 2, while 7 gives 3 remainder 1 and goes up
  // to 4.
  if (shift > 0) {
    const std::uint64_t remainder = value & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
  }
  return static_cast<Ipp8u>(std::min<std::uint64_t>(quotient, 255));
}

// a x b / 255, rounded to nearest.
Ipp8u MulDiv255(unsigned a, unsigned b) { return static_cast<Ipp8u>((a * b + 127) / 255); }

// The operation returns its result unscaled in 64 bits, and scaling comes before saturation: 200 x
// 2 with scale factor 1 gives 200, where clamping to 255 first would give 128.
template <typename Operation>
IppStatus ForEachSample(Ipp8u* samples, int step, IppiSize size, int scaleFactor, Operation operation) {
  if (const IppStatus status = CheckRegion(samples, step, size, 1); status != ippStsNoErr) return status;
  if (scaleFactor < 0 || scaleFactor > 31) return ippStsBadArgErr;
  for (int y = 0; y < size.height; ++y) {
    Ipp8u* row = samples + static_cast<std::ptrdiff_t>(y) * step;
    for (int x = 0; x < size.width; ++x) row[x] = ShiftRoundEven(operation(row[x]), scaleFactor);
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiMulC_8u_C1IRSfs(Ipp8u value, Ipp8u* sourceDestination, int step, IppiSize size, int scaleFactor) {
  return ForEachSample(sourceDestination, step, size, scaleFactor,
                       [value](Ipp8u sample) { return std::uint64_t{sample} * value; });
}

IppStatus ippiAddC_8u_C1IRSfs(Ipp8u value, Ipp8u* sourceDestination, int step, IppiSize size, int scaleFactor) {
  return ForEachSample(sourceDestination, step, size, scaleFactor,
                       [value](Ipp8u sample) { return std::uint64_t{sample} + value; });
}

// Colour 200 at alpha 128 becomes (25600 + 127) / 255 = 100. The fourth byte is read but not
// changed; an alpha of 0 clears the colours for good.
IppStatus ippiAlphaPremul_8u_AC4IR(Ipp8u* sourceDestination, int step, IppiSize size) {
  if (const IppStatus status = CheckRegion(sourceDestination, step, size, 4); status != ippStsNoErr) return status;
  for (int y = 0; y < size.height; ++y) {
    Ipp8u* pixel = sourceDestination + static_cast<std::ptrdiff_t>(y) * step;
    for (int x = 0; x < size.width; ++x, pixel += 4)
      for (int c = 0; c < 3; ++c) pixel[c] = MulDiv255(pixel[c], pixel[3]);
  }
  return ippStsNoErr;
}

IppStatus ippiAlphaComp_8u_AC4R(const Ipp8u* source, int sourceStep, const Ipp8u* under, int underStep,
                                Ipp8u* destination, int destinationStep, IppiSize size, IppiAlphaType alphaType) {
  for (const auto& [pointer, step] :
       {std::pair<const void*, int>{source, sourceStep}, {under, underStep}, {destination, destinationStep}})
    if (const IppStatus status = CheckRegion(pointer, step, size, 4); status != ippStsNoErr) return status;
  if (alphaType != ippAlphaOverPremul) return ippStsBadArgErr;
  for (int y = 0; y < size.height; ++y) {
    const Ipp8u* top = source + static_cast<std::ptrdiff_t>(y) * sourceStep;
    const Ipp8u* bottom = under + static_cast<std::ptrdiff_t>(y) * underStep;
    Ipp8u* out = destination + static_cast<std::ptrdiff_t>(y) * destinationStep;
    for (int x = 0; x < size.width * 4; x += 4) {
      // Both layers are premultiplied, so only the lower one is weighted. Top 100 at alpha 128
      // over 200 keeps 127 parts: 100 + 100 = 200. Alpha goes through the same sum, and the clamp
      // catches a top colour larger than its alpha.
      const unsigned keep = 255u - top[x + 3];
      for (int c = 0; c < 4; ++c)
        out[x + c] = static_cast<Ipp8u>(std::min(255u, unsigned{top[x + c]} + MulDiv255(bottom[x + c], keep)));
    }
  }
  return ippStsNoErr;
}
