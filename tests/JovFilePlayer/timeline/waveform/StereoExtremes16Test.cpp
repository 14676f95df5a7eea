#include "JovFilePlayer/timeline/waveform/StereoExtremes16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Windows of every length around the four frames a vector takes, with the
// extremes at either end, in the middle, at both ends of the range and,
// channel by channel, where the other channel's lie.
TEST(StereoExtremes16Test, EveryLengthGivesEachChannelsOwnExtremes) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> any(-32768, 32767);
  for (std::size_t frames = 1; frames <= 41; ++frames) {
    for (int shape = 0; shape < 4; ++shape) {
      std::vector<std::int16_t> samples(2 * frames);
      for (std::int16_t& sample : samples) sample = static_cast<std::int16_t>(any(random) / 4);
      const std::size_t at = shape == 0 ? 0 : shape == 1 ? frames - 1 : frames / 2;
      samples[2 * at] = shape == 3 ? 32767 : -32768;
      samples[2 * (frames - 1 - at) + 1] = shape == 3 ? -32768 : 32767;
      std::vector<std::uint8_t> pcm;
      for (const std::int16_t sample : samples) {
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
      }
      const StereoExtremes found = StereoExtremes16(pcm.data(), frames);
      for (std::size_t c = 0; c < 2; ++c) {
        std::int16_t lo = samples[c], hi = samples[c];
        for (std::size_t i = 0; i < frames; ++i) {
          lo = std::min(lo, samples[2 * i + c]);
          hi = std::max(hi, samples[2 * i + c]);
        }
        EXPECT_EQ(found.lo[c], lo) << frames << " frames, shape " << shape << ", channel " << c;
        EXPECT_EQ(found.hi[c], hi) << frames << " frames, shape " << shape << ", channel " << c;
      }
    }
  }
}

}  // namespace
