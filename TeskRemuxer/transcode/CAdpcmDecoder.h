#pragma once
// IMA ADPCM in the Microsoft block layout (per channel a 4-byte header of
// 16-bit predictor, step index and a zero byte, then groups of 4 bytes per
// channel, two 4-bit samples a byte, low nibble first) into interleaved
// 16-bit samples, one block a call. Each channel keeps its own predictor and
// step, for any channel count. A damaged block (shorter than the block size,
// a step index over 88, a reserved byte not 0) is never read past: it comes
// out as a block of silence, so the audio keeps its length and time.

#include <cstdint>

#include "TeskRemuxer/transcode/COwnAudioDecoder.h"

class CAdpcmDecoder final : public COwnAudioDecoder {
 public:
  explicit CAdpcmDecoder(const RemuxAudioInfo& description);

  // Bytes of 16-bit PCM one block gives.
  std::uint32_t DecodedBlockSize() const { return channels_ * samplesPerChannel_ * 2; }

 private:
  std::uint32_t Decode(const std::uint8_t* data, std::uint32_t length,
                       platform::codecsdk::McAudioOutput& output) override;
  [[nodiscard]] bool DecodeBlock(const std::uint8_t* block, std::int16_t* pcm) const;

  std::uint32_t channels_;
  std::uint32_t blockSize_;
  std::uint32_t samplesPerChannel_;
};

// The decoder's face; null for a description that is not 4-bit ADPCM with
// a block of at least a header and one group per channel.
platform::codecsdk::BufferStream* CreateAdpcmDecoder(const RemuxAudioInfo& description);
