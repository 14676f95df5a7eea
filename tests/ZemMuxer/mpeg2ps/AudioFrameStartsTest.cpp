#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZemMuxer/mpeg2ps/AudioFrameStarts.h"

namespace {

TEST(AudioFrameStarts, Ac3FrameSizesFollowTheRateAndCode) {
  const struct {
    std::uint8_t code;
    std::uint32_t bytes;
  } cases[] = {
      {0x00, 128}, {0x08, 256},  {0x25, 2560},             // 48 kHz
      {0x40, 138}, {0x41, 140},  {0x65, 2788},             // 44.1 kHz pads the odd codes
      {0x80, 192}, {0xA5, 3840}, {0xC0, 0},    {0x26, 0},  // 32 kHz, reserved rate, reserved code
  };
  for (const auto& each : cases) {
    const std::uint8_t frame[5] = {0x0B, 0x77, 0, 0, each.code};
    EXPECT_EQ(UMC::Ac3FrameBytes(frame), each.bytes) << int{each.code};
  }
}

TEST(AudioFrameStarts, Ac3ASyncWordMissedByAStepIsFoundByASearch) {
  std::vector<std::uint8_t> data(1000, 0x55);
  // A 256-byte frame at 10, garbage, the next frame at 300.
  for (const std::size_t at : {std::size_t{10}, std::size_t{300}}) {
    data[at] = 0x0B;
    data[at + 1] = 0x77;
    data[at + 4] = 0x08;
  }
  const UMC::FrameStarts starts = UMC::Ac3FrameStarts(0, data.data(), 500, 1000);
  EXPECT_EQ(starts.count, 2u);
  EXPECT_EQ(starts.first, 10u);
  EXPECT_EQ(starts.next, 56u);  // 300 + 256 - 500
  // A pointer beyond the payload only moves on.
  EXPECT_EQ(UMC::Ac3FrameStarts(600, data.data(), 500, 1000).count, 0u);
  EXPECT_EQ(UMC::Ac3FrameStarts(600, data.data(), 500, 1000).next, 100u);
}

}  // namespace
