/*
 * Matches a picture's stored size and pixel aspect against a table of nominal shapes, and
 * otherwise multiplies size by pixel aspect and reduces the result. The table comes first because
 * several of its entries would not multiply out to their nominal ratio: 720x480 at 10:11 makes
 * 7200:5280, or 15:11, yet is listed as 4:3.
 */
#include "RovaReader/wmv/WmvAspectRatio.h"

#include <cstdint>
#include <numeric>

namespace {

constexpr UINT64 k4x3 = RovaMakePair(4, 3);
constexpr UINT64 k16x9 = RovaMakePair(16, 9);

struct NominalShape {
  INT width;
  INT height;
  UINT pixelX;
  UINT pixelY;
  UINT64 display;
};

constexpr NominalShape kNominalShapes[] = {
    {352, 240, 10, 11, k4x3},  {352, 288, 12, 11, k4x3},  {352, 480, 20, 11, k4x3},  {352, 480, 80, 33, k16x9},
    {480, 480, 15, 11, k4x3},  {480, 480, 20, 11, k16x9}, {528, 480, 40, 33, k4x3},  {528, 480, 160, 99, k16x9},
    {640, 480, 1, 1, k4x3},    {720, 480, 10, 11, k4x3},  {720, 480, 40, 33, k16x9}, {352, 576, 24, 11, k4x3},
    {352, 576, 32, 11, k16x9}, {480, 576, 18, 11, k4x3},  {480, 576, 24, 11, k16x9}, {528, 576, 16, 11, k4x3},
    {528, 576, 64, 33, k16x9}, {720, 576, 12, 11, k4x3},  {720, 576, 16, 11, k16x9}, {1280, 720, 1, 1, k16x9},
    {960, 1080, 2, 1, k16x9},  {1280, 1080, 3, 2, k16x9}, {1440, 1080, 4, 3, k16x9}, {1920, 1080, 1, 1, k16x9},
};

}  // namespace

UINT64 WmvDisplayAspectFromPixelAspect(INT width, INT height, UINT pixelX, UINT pixelY) {
  for (const NominalShape& shape : kNominalShapes) {
    if (shape.width == width && shape.height == height && shape.pixelX == pixelX && shape.pixelY == pixelY)
      return shape.display;
  }
  std::uint64_t x = static_cast<std::uint64_t>(width < 0 ? 0 : width) * pixelX;
  std::uint64_t y = static_cast<std::uint64_t>(height < 0 ? 0 : height) * pixelY;
  // Negative sizes were taken as 0 above, so any zero or negative term ends here as 0:1, before
  // the divisions by the divisor.
  if (x == 0 || y == 0) return RovaMakePair(0, 1);
  const std::uint64_t divisor = std::gcd(x, y);
  x /= divisor;
  y /= divisor;
  // Terms past 32 bits keep their proportion at a coarser grain.
  while (x > 0xFFFFFFFFu || y > 0xFFFFFFFFu) {
    // Halving can bring y down to 0, which is why the return puts 1 in its place.
    x >>= 1;
    y >>= 1;
  }
  return RovaMakePair(static_cast<UINT>(x), static_cast<UINT>(y == 0 ? 1 : y));
}

// Compares packed values, so the ratio must be in lowest terms: 8:6 gives false.
bool IsBroadcastDisplayAspect(UINT64 ratio) { return ratio == k4x3 || ratio == k16x9; }
