#include "platform/gfx/ConversionBands.h"

#include <algorithm>
#include <thread>

namespace platform::gfx {
namespace {

// A band of fewer rows costs more in its thread than it saves.
constexpr int kLeastBandRows = 128;
constexpr unsigned kMostBands = 8;

}  // namespace

int ConversionBandCount(int rows) {
  const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostBands));
  return std::clamp(rows / kLeastBandRows, 1, cores);
}

}  // namespace platform::gfx
