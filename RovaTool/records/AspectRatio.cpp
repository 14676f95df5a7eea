/*
 * Converts between display and pixel aspect ratios for a picture size. Each direction first looks
 * for the size and ratio in its own table and falls back to a product brought to lowest terms by
 * Reduced. The tables are not mirror images, so a round trip need not return the starting ratio.
 */
#include "RovaTool/records/AspectRatio.h"

#include <cstdint>
#include <numeric>

namespace {

struct DisplayToPixel {
  UINT width, height;
  AspectRatio display, pixel;
};

constexpr AspectRatio k4x3{4, 3};
constexpr AspectRatio k16x9{16, 9};

constexpr DisplayToPixel kPixelBySize[] = {
    {640, 480, k4x3, {1, 1}},    {640, 480, k16x9, {4, 3}},   {704, 480, k4x3, {10, 11}},  {704, 486, k4x3, {10, 11}},
    {704, 480, k16x9, {40, 33}}, {704, 486, k16x9, {40, 33}}, {704, 576, k4x3, {12, 11}},  {704, 576, k16x9, {16, 11}},
    {720, 480, k4x3, {8, 9}},    {720, 486, k4x3, {8, 9}},    {720, 480, k16x9, {32, 27}}, {720, 486, k16x9, {32, 27}},
    {720, 576, k4x3, {16, 15}},  {720, 576, k16x9, {64, 45}}, {1280, 720, k16x9, {1, 1}},  {1280, 1080, k16x9, {3, 2}},
    {1440, 1080, k16x9, {4, 3}}, {1920, 1080, k16x9, {1, 1}},
};

struct PixelToDisplay {
  UINT height, width;
  AspectRatio pixel, display;
};

// Height comes before width here, the reverse of kPixelBySize. One size may list two pixel shapes
// for the same display: 720 x 480 gives 4:3 for both 10:11 and 9:10.
constexpr PixelToDisplay kDisplayBySize[] = {
    {240, 352, {10, 11}, k4x3},     {288, 352, {12, 11}, k4x3},   {480, 352, {20, 11}, k4x3},
    {480, 352, {80, 33}, k16x9},    {480, 480, {15, 11}, k4x3},   {480, 480, {20, 11}, k16x9},
    {480, 528, {40, 33}, k4x3},     {480, 528, {160, 99}, k16x9}, {480, 640, {1, 1}, k4x3},
    {480, 720, {10, 11}, k4x3},     {480, 720, {9, 10}, k4x3},    {480, 720, {40, 33}, k16x9},
    {480, 720, {6, 5}, k16x9},      {576, 352, {24, 11}, k4x3},   {576, 352, {32, 11}, k16x9},
    {576, 480, {18, 11}, k4x3},     {576, 480, {24, 11}, k16x9},  {576, 528, {16, 11}, k4x3},
    {576, 528, {64, 33}, k16x9},    {576, 720, {12, 11}, k4x3},   {576, 720, {16, 15}, k4x3},
    {576, 720, {16, 11}, k16x9},    {576, 720, {64, 45}, k16x9},  {720, 960, {1, 1}, k16x9},
    {720, 1280, {1, 1}, k16x9},     {1080, 960, {2, 1}, k16x9},   {1080, 1280, {3, 2}, k16x9},
    {1080, 1440, {4, 3}, k16x9},    {1080, 1920, {1, 1}, k16x9},  {2160, 3840, {1, 1}, k16x9},
    {2160, 4096, {1, 1}, {19, 10}},
};

// a:b in lowest terms. The products behind a and b need 64 bits; a ratio
// whose lowest terms still exceed 32 bits is scaled down to fit.
AspectRatio Reduced(std::uint64_t a, std::uint64_t b) {
  // A zero a gives 0:1, and 0:0 skips the division and stays as it is.
  const std::uint64_t g = a == 0 ? b : std::gcd(a, b);
  if (g != 0) a /= g, b /= g;
  // Halving both terms roughly keeps the ratio; a term already at 1 stays there, so that it cannot
  // drop to 0.
  while (a > UINT32_MAX || b > UINT32_MAX) {
    a = a > 1 ? a >> 1 : a;
    b = b > 1 ? b >> 1 : b;
  }
  return {static_cast<UINT>(a), static_cast<UINT>(b)};
}

}  // namespace

AspectRatio PixelAspectFromDisplay(UINT width, UINT height, AspectRatio display) {
  if (width == 0 || height == 0) return {1, 1};
  // The table decides 720 x 486 at 4:3 as 8:9, where the arithmetic would give 1944:2160, or 9:10.
  for (const DisplayToPixel& row : kPixelBySize)
    if (row.width == width && row.height == height && row.display == display) return row.pixel;
  return Reduced(std::uint64_t{height} * display.numerator, std::uint64_t{width} * display.denominator);
}

bool DisplayAspectFromPixel(UINT width, UINT height, AspectRatio pixel, AspectRatio& display) {
  if (width == 0 || height == 0) return false;
  // The rows hold lowest terms, so 20:22 has to become 10:11 before it can match.
  const AspectRatio p = Reduced(pixel.numerator, pixel.denominator);
  for (const PixelToDisplay& row : kDisplayBySize) {
    if (row.height == height && row.width == width && row.pixel == p) {
      display = row.display;
      return true;
    }
  }
  // Pixel 8:9 at 720 x 480 has no row and gives 5760:4320, or 4:3.
  display = Reduced(std::uint64_t{p.numerator} * width, std::uint64_t{p.denominator} * height);
  return true;
}
