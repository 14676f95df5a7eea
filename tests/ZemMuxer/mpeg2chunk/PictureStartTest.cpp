/*
 * Feeds short hand-made byte runs to FindPictureStart, one table row per case, and checks where
 * the access unit begins and which frame flag it gets. Input without a recognised picture gives
 * offset 0 and kMpeg2FrameOther, so a row expecting these can mean either a match at the start or
 * no match.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZemMuxer/mpeg2chunk/MPEG2MuxerLinearBuffer.h"
#include "ZemMuxer/mpeg2chunk/PictureStart.h"

namespace {

using UMC::FindPictureStart;

struct Case {
  const char* name;
  std::uint32_t streamType;
  std::vector<std::uint8_t> bytes;
  std::uint32_t offset;
  std::uint8_t flags;
};

TEST(PictureStart, FindsEachCodingsPictureAndItsType) {
  // MPEG-1 and MPEG-2 rows hold the coding type in bits 5 to 3 of the second byte after the
  // picture start code; MPEG-4 rows hold it in the top two bits after 0xB6, so 0x40 is P. H.264
  // has the unit type in the low five bits, 0x65 giving 5, and HEVC in the six bits above the
  // lowest, 0x26 giving 19.
  const Case cases[] = {
      // Sequence header first, then a picture header of coding type 1, 2, 3.
      // The access unit begins with the headers before the picture.
      {"mpeg2 I", 0x02, {0, 0, 1, 0xB3, 9, 9, 0, 0, 1, 0x00, 0x00, 1 << 3, 0xFF}, 0, UMC::kMpeg2FrameI},
      {"mpeg2 I after a group", 0x02, {5, 0, 0, 1, 0xB8, 9, 0, 0, 1, 0x00, 0x00, 1 << 3, 0xFF}, 1, UMC::kMpeg2FrameI},
      {"mpeg2 P", 0x02, {0, 0, 1, 0x00, 0x00, 2 << 3, 0xFF}, 0, UMC::kMpeg2FrameP},
      {"mpeg1 B", 0x01, {7, 0, 0, 1, 0x00, 0x00, 3 << 3, 0xFF}, 1, UMC::kMpeg2FrameB},
      {"mpeg2 header cut short", 0x02, {0, 0, 1, 0x00, 0x00}, 0, UMC::kMpeg2FrameOther},
      {"vop P", 0x10, {0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB6, 0x40, 0}, 5, UMC::kMpeg2FrameP},
      {"vop B", 0x10, {0, 0, 1, 0xB6, 0x80, 0}, 0, UMC::kMpeg2FrameB},
      // SPS, then an IDR slice behind a four-byte start code.
      {"h264 IDR", 0x1B, {0, 0, 0, 1, 0x67, 1, 2, 0, 0, 0, 1, 0x65, 0x88}, 7, UMC::kMpeg2FrameI},
      {"h264 non-IDR", 0x1B, {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x41, 0x9A}, 6, UMC::kMpeg2FrameOther},
      {"h264 three-byte codes only", 0x1B, {0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x65, 0x88}, 0, UMC::kMpeg2FrameOther},
      // VPS (32) is skipped; IDR_W_RADL (19) and CRA (21).
      {"hevc IDR", 0x24, {0, 0, 1, 0x40, 1, 0, 0, 1, 0x26, 1, 0xAF}, 5, UMC::kMpeg2FrameI},
      {"hevc CRA", 0x24, {0, 0, 1, 0x2A, 1, 0xAF}, 0, UMC::kMpeg2FrameOther},
      {"hevc reserved 10 skipped", 0x24, {0, 0, 1, 0x14, 1, 0, 0, 1, 0x02, 1}, 5, UMC::kMpeg2FrameOther},
      {"audio", 0x0F, {0, 0, 1, 0x00, 0x00, 1 << 3}, 0, UMC::kMpeg2FrameOther},
  };
  for (const Case& c : cases) {
    const UMC::PictureStart found =
        FindPictureStart(c.streamType, c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    EXPECT_EQ(found.offset, c.offset) << c.name;
    EXPECT_EQ(found.flags, c.flags) << c.name;
  }
}

}  // namespace
