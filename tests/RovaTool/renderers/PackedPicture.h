#pragma once
// A picture packed into one buffer as a host surface holds it, each row
// pitch bytes apart and the chroma, if any, in a plane of its own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/HostPictureOps.h"

struct PackedPicture {
  D3DFORMAT format;
  int width;
  int height;
  std::vector<std::uint8_t> bytes;
  int pitch;
  std::size_t chromaOffset;  // 0: one plane

  platform::gfx::PictureView View() const {
    return {format,
            {bytes.data(), chromaOffset ? bytes.data() + chromaOffset : nullptr},
            {pitch, chromaOffset ? pitch : 0},
            width,
            height};
  }
};
