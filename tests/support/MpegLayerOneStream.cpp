#include "support/MpegLayerOneStream.h"

#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr int kSubbands = 32;
constexpr int kChannels = 2;
constexpr int kSamplesPerSubband = 12;
// 12 slots of 4 bytes per 1/48000 s at 384 kbit/s: no padding slot needed.
constexpr int kFrameBytes = 12 * 384000 / 48000 * 4;

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void Put(std::uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::size_t used_ = 0;
};

void WriteFrame(std::vector<std::uint8_t>& frame, std::mt19937& random) {
  BitWriter bits(frame);
  bits.Put(0xFFF, 12);  // sync
  bits.Put(1, 1);       // MPEG-1
  bits.Put(3, 2);       // layer I
  bits.Put(1, 1);       // no CRC
  bits.Put(12, 4);      // 384 kbit/s
  bits.Put(1, 2);       // 48 kHz
  bits.Put(0, 1);       // no padding
  bits.Put(0, 1);       // private
  bits.Put(0, 2);       // stereo
  bits.Put(0, 2);       // mode extension
  bits.Put(0, 4);       // copyright, original, emphasis

  // An allocation of n means samples of n + 1 bits; 15 is forbidden. Each
  // allocated subband costs a scale factor and its twelve samples, and
  // takes what the frame has left.
  int budget = kFrameBytes * 8 - 32 - kSubbands * kChannels * 4;
  int allocation[kSubbands][kChannels];
  for (auto& subband : allocation) {
    for (int& bitsMinusOne : subband) {
      bitsMinusOne = std::uniform_int_distribution<int>(0, 14)(random);
      const int cost = 6 + kSamplesPerSubband * (bitsMinusOne + 1);
      if (bitsMinusOne == 0 || cost > budget) {
        bitsMinusOne = 0;
      } else {
        budget -= cost;
      }
    }
  }
  for (const auto& subband : allocation)
    for (const int bitsMinusOne : subband) bits.Put(static_cast<std::uint32_t>(bitsMinusOne), 4);
  // Scale factor 63 is forbidden; the loudest few would clip everywhere.
  std::uniform_int_distribution<std::uint32_t> scale(8, 62);
  for (const auto& subband : allocation)
    for (const int bitsMinusOne : subband)
      if (bitsMinusOne != 0) bits.Put(scale(random), 6);
  for (int s = 0; s < kSamplesPerSubband; ++s) {
    for (const auto& subband : allocation) {
      for (const int bitsMinusOne : subband) {
        if (bitsMinusOne == 0) continue;
        const int width = bitsMinusOne + 1;
        // The code of all ones is forbidden.
        const std::uint32_t highest = (1u << width) - 2;
        bits.Put(std::uniform_int_distribution<std::uint32_t>(0, highest)(random), width);
      }
    }
  }
  frame.resize(kFrameBytes, 0);
}

}  // namespace

bool WriteMpegLayerOneStream(const std::string& path, int frames, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> stream;
  std::vector<std::uint8_t> frame;
  for (int n = 0; n < frames; ++n) {
    frame.clear();
    WriteFrame(frame, random);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  return static_cast<bool>(file.flush());
}
