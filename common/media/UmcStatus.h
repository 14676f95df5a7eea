#pragma once
// The status codes every operation of the media framework returns.

#include <cstdint>

namespace UMC {

using Status = std::int32_t;

constexpr Status UMC_OK = 0;
constexpr Status UMC_ERR_FAILED = -999;
constexpr Status UMC_ERR_NOT_INITIALIZED = -998;
// Not enough data yet: try again later.
constexpr Status UMC_ERR_NOT_ENOUGH_DATA = -996;
constexpr Status UMC_ERR_NULL_PTR = -995;
constexpr Status UMC_ERR_INIT = -899;
// Not enough buffer room yet: try again later.
constexpr Status UMC_ERR_NOT_ENOUGH_BUFFER = -896;
constexpr Status UMC_ERR_END_OF_STREAM = -895;
constexpr Status UMC_ERR_ALLOC = -883;
constexpr Status UMC_ERR_UNSUPPORTED = -879;
constexpr Status UMC_ERR_NOT_IMPLEMENTED = -878;
constexpr Status UMC_ERR_INVALID_PARAMS = -876;

}  // namespace UMC
