/*
 * Turns a sample aspect into a display aspect in two steps: the reduced ratio is looked up
 * together with the picture size in a table, and a miss falls through to exact products in 64
 * bits.
 */
#include "RovaReader/mpeg2/Mpeg2DisplayAspect.h"

#include <cstdint>
#include <numeric>

namespace {

struct KnownShape {
  INT width;
  INT height;
  AspectRatio sample;
  AspectRatio display;
};

// Shapes whose signalled sample aspect rounds a display shape of 4:3 or
// 16:9 (or the DCI width) that the products would not reduce to.
constexpr KnownShape kKnownShapes[] = {
    {480, 480, {15, 11}, {4, 3}},  {480, 480, {20, 11}, {16, 9}}, {720, 480, {10, 11}, {4, 3}},
    {720, 480, {9, 10}, {4, 3}},   {720, 480, {40, 33}, {16, 9}}, {720, 480, {6, 5}, {16, 9}},
    {480, 576, {18, 11}, {4, 3}},  {480, 576, {24, 11}, {16, 9}}, {720, 576, {12, 11}, {4, 3}},
    {720, 576, {16, 11}, {16, 9}}, {960, 720, {1, 1}, {16, 9}},   {4096, 2160, {1, 1}, {19, 10}},
};

}  // namespace

AspectRatio SampleAspectToDisplayAspect(INT width, INT height, AspectRatio sample) {
  if (sample.x == 0 || sample.y == 0) return sample;
  // The table rows are in lowest terms, so 24:22 at 720 x 576 must become 12:11 before it can
  // match and give 4:3.
  const INT divisor = std::gcd(sample.x, sample.y);
  const AspectRatio reduced{sample.x / divisor, sample.y / divisor};
  for (const KnownShape& shape : kKnownShapes) {
    if (shape.width == width && shape.height == height && shape.sample.x == reduced.x && shape.sample.y == reduced.y) {
      return shape.display;
    }
  }
  const std::int64_t x = std::int64_t{width} * reduced.x;
  const std::int64_t y = std::int64_t{height} * reduced.y;
  // Leaving here on a zero width also keeps gcd(0, 0), which is 0, from becoming the divisor.
  if (x == 0) return {0, 1};
  // For 720 x 576 with 16:15 the products are 11520 and 8640, their divisor is 2880 and the answer
  // is 4:3.
  const std::int64_t common = std::gcd(x, y);
  return {static_cast<INT>(x / common), static_cast<INT>(y / common)};
}
