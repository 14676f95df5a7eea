/*
 * Finds the start code that marks a picture in an access unit and derives the frame-type flags
 * from the bytes behind it. One scanning template serves all codecs, each supplying its own test
 * for the code. A scan without a match returns its size argument, which is checked before any
 * further byte is read.
 */
#include "ZemMuxer/mpeg2chunk/PictureStart.h"

#include "ZemMuxer/mpeg2chunk/MPEG2MuxerLinearBuffer.h"

namespace UMC {

namespace {

std::uint8_t Mpeg12PictureFlags(std::uint8_t codingType) {
  switch (codingType) {
    case 1:
      return kMpeg2FrameI;
    case 2:
      return kMpeg2FrameP;
    case 3:
      return kMpeg2FrameB;
    default:
      return kMpeg2FrameOther;
  }
}

// These types count from 0 for I, whereas the MPEG-1/2 ones count from 1; the mask keeps the index
// inside the table.
std::uint8_t VopFlags(std::uint8_t codingType) {
  static constexpr std::uint8_t kFlags[4] = {kMpeg2FrameI, kMpeg2FrameP, kMpeg2FrameB, kMpeg2FrameOther};
  return kFlags[codingType & 3];
}

// Accepts types 0 to 9 and 16 to 21, which leaves out the reserved 10 to 15 and non-slice units
// such as parameter sets.
bool IsHevcSlice(std::uint8_t nalType) { return nalType < 22 && (nalType < 10 || nalType > 15); }

// The first three-byte start code 00 00 01 at or after from whose next
// byte matches; size when none.
template <typename Match>
std::uint32_t FindStartCode(const std::uint8_t* data, std::uint32_t size, Match match) {
  // The bound keeps the byte after the start code readable for match; fewer than 4 bytes give no
  // match.
  for (std::uint32_t at = 0; at + 3 < size; ++at) {
    if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && match(at)) return at;
  }
  return size;
}

}  // namespace

bool IsMpeg2VideoStreamType(std::uint32_t streamType) {
  return streamType == kStreamTypeMpeg1Video || streamType == kStreamTypeMpeg2Video ||
         streamType == kStreamTypeMpeg4Video || streamType == kStreamTypeH264 || streamType == kStreamTypeHevc;
}

PictureStart FindPictureStart(std::uint32_t streamType, const std::uint8_t* data, std::uint32_t size) {
  PictureStart found;
  std::uint32_t at = size;
  switch (streamType) {
    case kStreamTypeMpeg1Video:
    case kStreamTypeMpeg2Video:
      at = FindStartCode(data, size, [&](std::uint32_t code) { return data[code + 3] == 0x00 && code + 5 < size; });
      if (at < size) {
        // The coding type follows a 10-bit temporal reference, so it occupies bits 5 to 3 of this
        // byte: 0x10 gives 2, a P picture.
        found.flags = Mpeg12PictureFlags(static_cast<std::uint8_t>((data[at + 5] >> 3) & 7));
        // A picture's access unit begins with the sequence or group header
        // in front of it; a time stamp belongs where that begins, or readers
        // give it to no picture.
        at = FindStartCode(data, at + 4, [&](std::uint32_t code) {
          // The scan's limit of at + 4 just includes the picture's own code, so it cannot fail: a
          // sequence header at 0 before a picture at 30 gives 0, and no header gives 30.
          return data[code + 3] == 0xB3 || data[code + 3] == 0xB8 || data[code + 3] == 0x00;
        });
      }
      break;
    case kStreamTypeMpeg4Video:
      at = FindStartCode(data, size, [&](std::uint32_t code) { return data[code + 3] == 0xB6 && code + 4 < size; });
      if (at < size) found.flags = VopFlags(static_cast<std::uint8_t>(data[at + 4] >> 6));
      break;
    case kStreamTypeH264:
      // Only four-byte start codes: the code begins one byte earlier.
      at = FindStartCode(data, size, [&](std::uint32_t code) {
        const std::uint8_t nalType = data[code + 3] & 0x1F;
        return code > 0 && data[code - 1] == 0 && (nalType == 5 || nalType == 1);
      });
      if (at < size) {
        found.flags = (data[at + 3] & 0x1F) == 5 ? kMpeg2FrameI : kMpeg2FrameOther;
        --at;
      }
      break;
    case kStreamTypeHevc:
      at = FindStartCode(data, size, [&](std::uint32_t code) { return IsHevcSlice((data[code + 3] >> 1) & 0x3F); });
      if (at < size) {
        const std::uint8_t nalType = (data[at + 3] >> 1) & 0x3F;
        // Types 19 and 20 are the IDR slices; a first header byte of 0x26 gives 19.
        found.flags = nalType == 19 || nalType == 20 ? kMpeg2FrameI : kMpeg2FrameOther;
      }
      break;
    default:
      break;
  }
  if (at < size) found.offset = at;
  return found;
}

}  // namespace UMC
