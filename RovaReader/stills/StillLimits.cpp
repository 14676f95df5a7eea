/*
 * Compares a picture's cost with the given limits; a cost equal to the limit passes, and a larger
 * one is logged and refused.
 */
#include "RovaReader/stills/StillLimits.h"

#include "RovaFileReader.h"

// With the default bound, 16384 by 8192 is exactly 2^27 and passes, while 16384 by 8193 fails.
HRESULT CheckStillPixels(std::uint64_t width, std::uint64_t height, const StillLimits& limits, const CRovaLog& log) {
  // Each side fits in 32 bits wherever it comes from, so the product cannot
  // overflow.
  if (width <= UINT32_MAX && height <= UINT32_MAX && width * height <= limits.maxPixels) return S_OK;
  log.Warn(L"unsupported frame size (%I64u, %I64u). max pixels is %I64u", width, height, limits.maxPixels);
  return ROVA_E_STILL_SIZE;
}

HRESULT CheckStillBytes(std::uint64_t bytes, const StillLimits& limits, const CRovaLog& log) {
  if (bytes <= limits.maxOpenBytes) return S_OK;
  log.Warn(L"unsupported frame size. its pixels need %I64u bytes, max is %I64u", bytes, limits.maxOpenBytes);
  return ROVA_E_STILL_SIZE;
}
