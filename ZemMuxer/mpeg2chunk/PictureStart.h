#pragma once
// Where a video access unit's picture begins and which kind of picture it
// is, found by its start code: MPEG-1/2 picture, MPEG-4 part 2 VOP, H.264
// slice NAL unit (four-byte start codes) and HEVC slice NAL unit.

#include <cstdint>

namespace UMC {

// MPEG-2 systems stream types of the video the multiplexer carries.
enum MPEG2VideoStreamType : std::uint32_t {
  kStreamTypeMpeg1Video = 0x01,
  kStreamTypeMpeg2Video = 0x02,
  kStreamTypeMpeg4Video = 0x10,
  kStreamTypeH264 = 0x1B,
  kStreamTypeHevc = 0x24,
};

bool IsMpeg2VideoStreamType(std::uint32_t streamType);

struct PictureStart {
  // The position of the start code's first byte; 0 when none was found.
  std::uint32_t offset = 0;
  // MPEG2FrameFlags; kMpeg2FrameOther when none was found.
  std::uint8_t flags = 8;
};

PictureStart FindPictureStart(std::uint32_t streamType, const std::uint8_t* data, std::uint32_t size);

}  // namespace UMC
