#pragma once
// The codec SDK's AAC and MPEG audio decoders: a buffer stream whose copy()
// takes one compressed frame from the bytes it is given (an ADTS or MPEG
// audio frame by its header, the whole bytes otherwise) and decodes it into
// the output record set before, as interleaved PCM of the sample width
// asked for (16-bit unless set). Backed by libavcodec. A stream serves one
// thread at a time.

#include <cstdint>

#include "platform/codecsdk/BufferStream.h"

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

// Null when the decoder cannot be made.
BufferStream* createDecoderAAC(std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3);
BufferStream* createDecoderMpegAudio(std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3);

// Releases a stream the done() callback has ended.
void freeAudioDecoder(BufferStream* stream);

}  // namespace platform::codecsdk
