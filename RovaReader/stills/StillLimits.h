#pragma once
// What one still may cost, whatever its header claims: the pixels of one
// picture, and the bytes of the pixel buffers one open file needs. A few
// kilobytes can state a picture of 16000 by 16000 pixels; beyond these
// bounds the open fails with a log line that says why, before any pixel
// buffer is made.

#include <cstdint>

#include "common/log/RovaLog.h"

struct StillLimits {
  // 2^27: 11584 by 11584 pixels, or 16000 by 8388.
  std::uint64_t maxPixels = std::uint64_t{1} << 27;
  // A gibibyte: two BGRA copies of the largest picture.
  std::uint64_t maxOpenBytes = std::uint64_t{1} << 30;
};

// S_OK for a picture within the pixel bound; else logs it and answers
// ROVA_E_STILL_SIZE.
[[nodiscard]] HRESULT CheckStillPixels(std::uint64_t width, std::uint64_t height, const StillLimits& limits,
                                       const CRovaLog& log);
// The same for the bytes of the pixel buffers a picture needs.
[[nodiscard]] HRESULT CheckStillBytes(std::uint64_t bytes, const StillLimits& limits, const CRovaLog& log);
