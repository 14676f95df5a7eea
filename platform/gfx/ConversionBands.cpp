#include "platform/gfx/ConversionBands.h"

#include <algorithm>
#include <cstdint>
#include <thread>

namespace platform::gfx {
namespace {

// Each band costs some 15-30 us of processor time besides its pixels: the
// thread that takes it wakes, and brings the converter's rows and tables
// into its caches. At about a nanosecond a pixel, a band of fewer pixels
// than this adds more than a few percent to the conversion's processor
// time; more bands at once also contend for memory.
constexpr std::int64_t kLeastBandPixels = std::int64_t{1} << 19;
constexpr unsigned kMostBands = 8;

}  // namespace

int ConversionBandCount(int width, int toWidth, int toHeight) {
  const std::int64_t pixels = std::int64_t{toHeight} * std::max(width, toWidth);
  return static_cast<int>(std::clamp<std::int64_t>(pixels / kLeastBandPixels, 1, MostConversionBands()));
}

// glibc counts the cores by reading sysfs, and a paint asks for every
// picture, so they are counted once.
int MostConversionBands() {
  static const int most = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostBands));
  return most;
}

}  // namespace platform::gfx
