#include "ZemMuxer/mpeg2ps/LpcmSubHeader.h"

#include <algorithm>

namespace UMC {

void WriteLpcmFields(const FrameStarts& frames, std::uint8_t frameNumber, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(frames.count, 255));
  // The pointer counts from its own last byte, so the payload's first byte,
  // behind the three bytes that follow, is at 4; 0 when no frame begins here.
  const std::uint32_t pointer = frames.count == 0 ? 0 : frames.first + 4;
  out[1] = static_cast<std::uint8_t>(pointer >> 8);
  out[2] = static_cast<std::uint8_t>(pointer);
  out[3] = frameNumber;  // emphasis, mute and reserved 0
  out[4] = 0x09;         // 16 bits, 48 kHz, stereo
  out[5] = 0x80;         // dynamic range
}

std::uint8_t NextLpcmFrameNumber(std::uint8_t frameNumber, const FrameStarts& frames) {
  return static_cast<std::uint8_t>((frameNumber + frames.count) % 20);
}

void CopyLpcmSwapped(const std::uint8_t* from, std::uint32_t size, std::uint8_t* to) {
  for (std::uint32_t at = 0; at + 1 < size; at += 2) {
    to[at] = from[at + 1];
    to[at + 1] = from[at];
  }
  if (size % 2 != 0) to[size - 1] = from[size - 1];
}

}  // namespace UMC
