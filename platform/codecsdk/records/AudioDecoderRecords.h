#pragma once
// The records of the codec SDK's audio decoders: the commands their buffer
// stream answers through auxInfo(), where the PCM goes, what a decoded frame
// held, and the SDK's description of a compressed audio stream.

#include <cstdint>

namespace platform::codecsdk {

// Commands of auxInfo(stream, offset, command, data, size).
constexpr std::uint32_t kAudioParseInit = 0x10000;  // forgets every frame in flight
constexpr std::uint32_t kAudioInitFrameParser = 0x10202;
constexpr std::uint32_t kAudioSetOutput = 0x10001;     // data: McAudioOutput
constexpr std::uint32_t kAudioGetFrameInfo = 0x10006;  // data: const McAudioFrameInfo**
// data: std::uint32_t bits per sample; the PCM takes (bits + 7) / 8 bytes a
// sample: unsigned 8-bit, signed 16-bit, signed 24-bit or 32-bit float.
// Other widths are refused.
constexpr std::uint32_t kAudioSetSampleBits = 0x10007;

// Where the next copy() puts its PCM; copy() replaces capacity by the count
// of bytes it wrote. The record must stay valid until then.
struct McAudioOutput {
  std::uint8_t* pcm;
  std::uint32_t capacity;
};

// What the last copy() decoded.
struct McAudioFrameInfo {
  std::uint32_t frameBytes;  // compressed bytes taken
  std::uint32_t sampleRate;
  std::uint32_t channels;
  std::uint32_t sampleFrames;  // decoded
  std::uint32_t reserved16[11];
  std::uint32_t bitrateKbps;  // the stream's, 0 when unknown
};
static_assert(sizeof(McAudioFrameInfo) == 64);

// The SDK's description of a compressed audio stream.
struct McAudioFormat {
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t samplesPerSec;
  std::uint32_t avgBytesPerSec;
  std::uint32_t bitsPerSample;
};
static_assert(sizeof(McAudioFormat) == 16);

}  // namespace platform::codecsdk
