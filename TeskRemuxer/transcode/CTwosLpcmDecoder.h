#pragma once
// LPCM "decoding": the samples are copied as they are, their bytes reversed
// for big-endian sources (format flag bit 1) of 16, 24 or 32 bits. Only
// whole samples are taken, so a reversed sample is never split between two
// calls. 32-bit integer samples come out as floats (-1 .. 1), the form
// every later step reads 32-bit samples in; float sources (format tag 3)
// pass as they are.

#include "TeskRemuxer/transcode/COwnAudioDecoder.h"

class CTwosLpcmDecoder final : public COwnAudioDecoder {
 public:
  explicit CTwosLpcmDecoder(const RemuxAudioInfo& description) : COwnAudioDecoder(description) {}

 private:
  std::uint32_t Decode(const std::uint8_t* data, std::uint32_t length,
                       platform::codecsdk::McAudioOutput& output) override;
};

// The decoder's face; null for a sample size that is not 8, 16, 24 or 32 bits.
platform::codecsdk::BufferStream* CreateTwosLpcmDecoder(const RemuxAudioInfo& description);
