#pragma once
// The waveform cache file (".ylfc"): a 116-byte packed header, then chunks
// of 1000 points (10 s of audio), each a 64-byte chunk header and the
// minimum then maximum 16-bit values of every channel. Little-endian.
// Headers come from disk and may lie (a cache beside a movie can be any
// file): IsSaneHeader and IsSaneChunkHeader say whether one can be trusted
// for offsets and sizes.

#include <array>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kWaveformCacheVersion = 1;
inline constexpr std::uint32_t kWaveformPointsPerSecond = 100;
inline constexpr std::uint32_t kWaveformBitsPerValue = 16;
inline constexpr std::uint32_t kWaveformPointsPerChunk = 1000;
inline constexpr std::uint32_t kWaveformMaxChannels = 32;
inline constexpr std::size_t kWaveformHeaderSize = 116;
inline constexpr std::size_t kWaveformChunkHeaderSize = 64;
inline constexpr std::size_t kWaveformSourceHashBytes = 2 * 1024 * 1024;

struct WAVEFORM_CACHE_HEADER {
  std::array<char, 4> magic{'Y', 'L', 'F', 'C'};
  std::uint32_t version = kWaveformCacheVersion;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t channels = 0;
  std::uint32_t bitsPerSample = 0;
  std::uint64_t totalSamples = 0;
  std::uint32_t totalPoints = 0;
  std::uint32_t completedChunks = 0;
  std::uint32_t pointsPerSec = kWaveformPointsPerSecond;
  std::uint32_t bitsPerValue = kWaveformBitsPerValue;
  std::uint64_t sourceFileSize = 0;
  std::array<std::uint8_t, 32> sourceHash{};
};

struct WAVEFORM_CHUNK_HEADER {
  std::uint32_t index = 0;
  std::uint64_t firstSample = 0;
  std::uint64_t sampleCount = 0;
  std::uint32_t points = 0;
  std::array<std::uint8_t, 32> hash{};
};

struct WAVEFORM_CHANNEL_DATA {
  std::vector<std::int16_t> minValues;
  std::vector<std::int16_t> maxValues;
};

std::array<std::uint8_t, kWaveformHeaderSize> SerializeHeader(const WAVEFORM_CACHE_HEADER& header);
WAVEFORM_CACHE_HEADER ParseHeader(const std::uint8_t* bytes);
std::array<std::uint8_t, kWaveformChunkHeaderSize> SerializeChunkHeader(const WAVEFORM_CHUNK_HEADER& header);
WAVEFORM_CHUNK_HEADER ParseChunkHeader(const std::uint8_t* bytes);

bool HasWaveformMagic(const WAVEFORM_CACHE_HEADER& header);
// Magic, version, 100 points/s, 16-bit values, 1-32 channels, a sample rate,
// and a total point count that agrees with the sample count.
bool IsSaneHeader(const WAVEFORM_CACHE_HEADER& header);
// The chunk header of chunk index under header: its index, and its point
// count as the header's totals give it.
bool IsSaneChunkHeader(const WAVEFORM_CACHE_HEADER& header, const WAVEFORM_CHUNK_HEADER& chunk, std::uint32_t index);

// ceil(samples x 100 / samples per second); 0 without a sample rate.
std::uint32_t WaveformTotalPoints(std::uint64_t totalSamples, std::uint32_t samplesPerSec);
std::uint32_t WaveformTotalChunks(const WAVEFORM_CACHE_HEADER& header);
std::uint32_t WaveformChunkPoints(const WAVEFORM_CACHE_HEADER& header, std::uint32_t index);
// Where chunk index starts: every chunk before it is full.
std::uint64_t WaveformChunkOffset(const WAVEFORM_CACHE_HEADER& header, std::uint32_t index);
// The size of a cache whose chunks 0 .. chunks-1 are written.
std::uint64_t WaveformFileSize(const WAVEFORM_CACHE_HEADER& header, std::uint32_t chunks);
