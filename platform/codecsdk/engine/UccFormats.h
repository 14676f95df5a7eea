#pragma once
// How the colour converter meets each FourCC: the libswscale pixel format
// that reads or writes its planes directly (with the order of its planes), or
// the libswscale format of an intermediate picture and the kernels of our own
// that move samples between the FourCC and that picture.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstdint>

#include "platform/codecsdk/records/UccFrame.h"

namespace platform::codecsdk {

// A picture as libswscale takes it.
struct SwsPicture {
  std::uint8_t* data[4] = {};
  int linesize[4] = {};
};

using UnpackKernel = void (*)(const UccFrame& source, const SwsPicture& picture, int width, int height);
using PackKernel = void (*)(const SwsPicture& picture, const UccFrame& destination, int width, int height);

struct UccRoute {
  AVPixelFormat format;
  // For a direct route: the frame plane behind each of the format's planes.
  std::array<int, 4> planeOrder;
  // Both null for a direct route.
  UnpackKernel unpack;
  PackKernel pack;

  bool Direct() const { return unpack == nullptr; }
};

// The route of fourCC, or null when the converter cannot read or write it.
const UccRoute* FindUccRoute(std::uint32_t fourCC);

}  // namespace platform::codecsdk
