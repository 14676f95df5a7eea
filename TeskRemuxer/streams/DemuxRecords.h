#pragma once
// The records that travel with every access unit from the demuxers through
// the stream objects into a multiplexer, and the stream descriptions the
// source engines build. Only the named fields are read; the rest is carried
// along untouched. Times are 27 MHz ticks.

#include <cstddef>
#include <cstdint>

#include "common/engines/ByteBuffer.h"
#include "platform/com/ComPtr.h"

// Auxiliary-record identifiers of the demuxers' buffer streams.
inline constexpr std::uint32_t AUX_SAMPLE_INFO = 0xF001000;
inline constexpr std::uint32_t AUX_DMUX_CHUNK_INFO = 0xD1000;

struct SAMPLE_INFO {
  std::int64_t rtStart;
  std::int64_t rtStop;
  std::uint32_t cbSize;
  // Set by the stream objects: non-zero when rtShownFrom is valid.
  std::uint8_t bShownFromValid;
  std::uint8_t bTimeValid;
  std::uint8_t reserved22[2];
  // The time from which the run's output is shown, on the units' time line;
  // units shown before it are written only to decode the later ones.
  std::int64_t rtShownFrom;
  // The time until which the run's output is shown, on the units' time
  // line; units shown from it on are written only to decode earlier ones.
  std::int64_t rtShownUntil;
  // Set by the stream objects: non-zero when rtShownUntil is valid.
  std::uint8_t bShownUntilValid;
  std::uint8_t reserved41[31];
};
static_assert(sizeof(SAMPLE_INFO) == 72);
static_assert(offsetof(SAMPLE_INFO, rtShownFrom) == 24);
static_assert(offsetof(SAMPLE_INFO, rtShownUntil) == 32);
static_assert(offsetof(SAMPLE_INFO, bShownUntilValid) == 40);

#pragma pack(push, 1)
struct DMUX_CHUNK_INFO {
  std::uint8_t reserved0[8];
  std::uint32_t length;
  std::uint32_t flags;
  std::uint8_t reserved16[66];
};
#pragma pack(pop)
static_assert(sizeof(DMUX_CHUNK_INFO) == 82);

// A chunk at which output may begin.
inline constexpr std::uint32_t DMUX_CHUNK_RANDOM_ACCESS = 0x8;
// An H.264 or HEVC chunk whose NAL units stand behind 4-byte lengths, as an
// MP4 sample holds them, instead of start codes; only a multiplexer that
// offers ITeskRemuxMultiplexer3 is given one.
inline constexpr std::uint32_t DMUX_CHUNK_LENGTH_PREFIXED = 0x10000;

struct RemuxAudioInfo {
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t samplesPerSec;
  std::uint32_t avgBytesPerSec;
  std::uint32_t bitsPerSample;
  std::uint8_t reserved16[12];
  std::uint32_t formatFlags;
  std::uint16_t blockAlign;
  std::uint8_t reserved34[18];
};
static_assert(sizeof(RemuxAudioInfo) == 52);

inline constexpr std::uint32_t REMUX_AUDIO_BIG_ENDIAN = 0x2;

struct RemuxVideoInfo {
  std::uint8_t reserved0[8];
  std::uint32_t bitrate;
  std::uint32_t reserved12;
  std::int64_t avgFrameDuration;  // 100 ns units
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t aspectX;
  std::uint32_t aspectY;
  std::uint32_t reserved40;
  std::uint32_t interlaceFlags;
  // How long the run's section of the stream is, 27 MHz ticks; 0 when not
  // known. Set by the engine, not by the source's format.
  std::int64_t sectionLength;
  std::uint8_t reserved56[328];
};
static_assert(sizeof(RemuxVideoInfo) == 384);

// An access unit held back by a stream: its record, its own copy of the
// bytes and its chunk flags.
struct DEMUXED_BUFFER {
  SAMPLE_INFO sample;
  platform::ComPtr<IByteBuffer> data;
  std::uint32_t chunkFlags;
};
