#pragma once
// The codec SDK's interlace flags for the field order libavcodec reports on
// a stream. Stateless; any thread.

extern "C" {
#include <libavcodec/codec_par.h>
}

#include <cstdint>

namespace platform::codecsdk {

// kMcInterlaced for top field first, with kMcBottomFieldFirst for bottom
// field first; 0 for progressive or unknown.
std::uint32_t InterlaceFlagsOf(AVFieldOrder order);

}  // namespace platform::codecsdk
