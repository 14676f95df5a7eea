#include "common/media/DisplayAspect.h"

#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace {

struct NominalShape {
  INT width;
  INT height;
  UINT pixelX;
  UINT pixelY;
  DisplayAspect display;
};

// Broadcast pixel shapes whose exact product is a little off the shape the
// picture is shown at.
constexpr NominalShape kNominalShapes[] = {
    {720, 480, 10, 11, {4, 3}}, {720, 480, 9, 10, {4, 3}},   {720, 480, 40, 33, {16, 9}}, {720, 480, 6, 5, {16, 9}},
    {720, 576, 12, 11, {4, 3}}, {720, 576, 16, 11, {16, 9}}, {480, 480, 15, 11, {4, 3}},  {480, 480, 20, 11, {16, 9}},
    {480, 576, 18, 11, {4, 3}}, {480, 576, 24, 11, {16, 9}}, {960, 720, 1, 1, {16, 9}},   {4096, 2160, 1, 1, {19, 10}},
};

constexpr std::uint64_t kLargestTerm = 0x7FFFFFFF;

}  // namespace

DisplayAspect DisplayAspectFromPixelAspect(INT width, INT height, UINT pixelX, UINT pixelY) {
  if (pixelX == 0 || pixelY == 0) return {-1, -1};
  const UINT common = std::gcd(pixelX, pixelY);
  pixelX /= common;
  pixelY /= common;
  for (const NominalShape& shape : kNominalShapes) {
    if (shape.width == width && shape.height == height && shape.pixelX == pixelX && shape.pixelY == pixelY)
      return shape.display;
  }
  const std::uint64_t x = static_cast<std::uint64_t>(width < 0 ? 0 : width) * pixelX;
  const std::uint64_t y = static_cast<std::uint64_t>(std::llabs(height)) * pixelY;
  if (x == 0) return {0, 1};
  const std::uint64_t divisor = std::gcd(x, y);
  // Terms past 31 bits keep their proportion at a coarser grain.
  std::uint64_t rx = x / divisor;
  std::uint64_t ry = y / divisor;
  while (rx > kLargestTerm || ry > kLargestTerm) {
    rx >>= 1;
    ry >>= 1;
  }
  return {static_cast<INT>(rx), static_cast<INT>(ry == 0 ? 1 : ry)};
}
