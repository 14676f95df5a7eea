/*
 * Converts the two cache headers between structs and fixed little-endian bytes, and derives point
 * counts, chunk counts and file offsets from the header's totals. Parsing judges nothing, so a
 * header read from disk has to pass IsSaneHeader, and each chunk header IsSaneChunkHeader, before
 * its numbers are used. The size functions build on one another: samples give points, points give
 * chunks, and these give offsets and the file size.
 */
#include "JovFilePlayer/timeline/waveform/WaveformCacheFormat.h"

#include <cmath>
#include <cstring>

namespace {

// Writes sizeof(T) bytes, lowest first, whatever the host's byte order: a 32-bit 1000 becomes E8
// 03 00 00. The width follows the type of the field passed in, so changing a field's type in the
// struct changes the file layout.
template <typename T>
void Put(std::uint8_t* at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// The inverse of Put. T cannot be deduced here, so each caller names it, and it must match the
// width Put wrote.
template <typename T>
T Get(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return static_cast<T>(value);
}

}  // namespace

// Fields go to explicit offsets instead of copying the struct, whose alignment could put padding
// before the 64-bit totalSamples at offset 20.
std::array<std::uint8_t, kWaveformHeaderSize> SerializeHeader(const WAVEFORM_CACHE_HEADER& header) {
  // The fields end at 84; zero-filling gives bytes 84 to 115 a defined value.
  std::array<std::uint8_t, kWaveformHeaderSize> bytes{};
  std::memcpy(bytes.data(), header.magic.data(), 4);
  Put(bytes.data() + 4, header.version);
  Put(bytes.data() + 8, header.samplesPerSec);
  Put(bytes.data() + 12, header.channels);
  Put(bytes.data() + 16, header.bitsPerSample);
  Put(bytes.data() + 20, header.totalSamples);
  Put(bytes.data() + 28, header.totalPoints);
  Put(bytes.data() + 32, header.completedChunks);
  Put(bytes.data() + 36, header.pointsPerSec);
  Put(bytes.data() + 40, header.bitsPerValue);
  Put(bytes.data() + 44, header.sourceFileSize);
  std::memcpy(bytes.data() + 52, header.sourceHash.data(), 32);
  return bytes;
}

// Mirrors SerializeHeader offset for offset, so the two must change together. bytes must hold at
// least the 84 bytes read here.
WAVEFORM_CACHE_HEADER ParseHeader(const std::uint8_t* bytes) {
  WAVEFORM_CACHE_HEADER header;
  std::memcpy(header.magic.data(), bytes, 4);
  header.version = Get<std::uint32_t>(bytes + 4);
  header.samplesPerSec = Get<std::uint32_t>(bytes + 8);
  header.channels = Get<std::uint32_t>(bytes + 12);
  header.bitsPerSample = Get<std::uint32_t>(bytes + 16);
  header.totalSamples = Get<std::uint64_t>(bytes + 20);
  header.totalPoints = Get<std::uint32_t>(bytes + 28);
  header.completedChunks = Get<std::uint32_t>(bytes + 32);
  header.pointsPerSec = Get<std::uint32_t>(bytes + 36);
  header.bitsPerValue = Get<std::uint32_t>(bytes + 40);
  header.sourceFileSize = Get<std::uint64_t>(bytes + 44);
  std::memcpy(header.sourceHash.data(), bytes + 52, 32);
  return header;
}

// The fields end at 56, and the rest of the 64 bytes stays zero.
std::array<std::uint8_t, kWaveformChunkHeaderSize> SerializeChunkHeader(const WAVEFORM_CHUNK_HEADER& header) {
  std::array<std::uint8_t, kWaveformChunkHeaderSize> bytes{};
  Put(bytes.data(), header.index);
  Put(bytes.data() + 4, header.firstSample);
  Put(bytes.data() + 12, header.sampleCount);
  Put(bytes.data() + 20, header.points);
  std::memcpy(bytes.data() + 24, header.hash.data(), 32);
  return bytes;
}

WAVEFORM_CHUNK_HEADER ParseChunkHeader(const std::uint8_t* bytes) {
  WAVEFORM_CHUNK_HEADER header;
  header.index = Get<std::uint32_t>(bytes);
  header.firstSample = Get<std::uint64_t>(bytes + 4);
  header.sampleCount = Get<std::uint64_t>(bytes + 12);
  header.points = Get<std::uint32_t>(bytes + 20);
  std::memcpy(header.hash.data(), bytes + 24, 32);
  return header;
}

bool HasWaveformMagic(const WAVEFORM_CACHE_HEADER& header) { return std::memcmp(header.magic.data(), "YLFC", 4) == 0; }

// Recomputing totalPoints ties it to the sample count, which in turn bounds completedChunks.
// bitsPerSample is not judged here; CheckWaveformCacheFile compares it with the movie's audio.
bool IsSaneHeader(const WAVEFORM_CACHE_HEADER& header) {
  return HasWaveformMagic(header) && header.version == kWaveformCacheVersion &&
         header.pointsPerSec == kWaveformPointsPerSecond && header.bitsPerValue == kWaveformBitsPerValue &&
         header.channels >= 1 && header.channels <= kWaveformMaxChannels && header.samplesPerSec > 0 &&
         header.totalPoints == WaveformTotalPoints(header.totalSamples, header.samplesPerSec) &&
         header.completedChunks <= WaveformTotalChunks(header);
}

bool IsSaneChunkHeader(const WAVEFORM_CACHE_HEADER& header, const WAVEFORM_CHUNK_HEADER& chunk, std::uint32_t index) {
  // The bound on index matters: past the last chunk WaveformChunkPoints gives 0, which a chunk
  // header claiming 0 points would match.
  return chunk.index == index && index < WaveformTotalChunks(header) &&
         chunk.points == WaveformChunkPoints(header, index);
}

std::uint32_t WaveformTotalPoints(std::uint64_t totalSamples, std::uint32_t samplesPerSec) {
  if (samplesPerSec == 0) return 0;
  // Rounding up gives a trailing part of a point its own point: 48,001 samples at 48,000 Hz make
  // 101. Working in double keeps the multiplication by 100 from wrapping.
  const double points = std::ceil(static_cast<double>(totalSamples) * 100.0 / samplesPerSec);
  // Converting a double beyond the 32-bit range would be undefined, so huge counts saturate.
  return points >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(points);
}

std::uint32_t WaveformTotalChunks(const WAVEFORM_CACHE_HEADER& header) {
  // Division rounded up: 2500 points need 3 chunks, 0 points none. The sum is 64-bit because
  // adding 999 could wrap a 32-bit total.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(header.totalPoints) + kWaveformPointsPerChunk - 1) /
                                    kWaveformPointsPerChunk);
}

std::uint32_t WaveformChunkPoints(const WAVEFORM_CACHE_HEADER& header, std::uint32_t index) {
  const std::uint64_t first = static_cast<std::uint64_t>(index) * kWaveformPointsPerChunk;
  // With 2500 points, index 2 starts at 2000 and holds 500, and index 3 holds 0. Returning here
  // also keeps the subtraction below from wrapping.
  if (first >= header.totalPoints) return 0;
  const std::uint64_t left = header.totalPoints - first;
  return static_cast<std::uint32_t>(left < kWaveformPointsPerChunk ? left : kWaveformPointsPerChunk);
}

std::uint64_t WaveformChunkOffset(const WAVEFORM_CACHE_HEADER& header, std::uint32_t index) {
  // 4000 is a full chunk's 1000 points at 4 bytes each. For two channels, chunk 1 starts at 116 +
  // 8064 = 8180.
  return kWaveformHeaderSize +
         static_cast<std::uint64_t>(index) * (kWaveformChunkHeaderSize + std::uint64_t{header.channels} * 4000u);
}

std::uint64_t WaveformFileSize(const WAVEFORM_CACHE_HEADER& header, std::uint32_t chunks) {
  // Without chunks there is no last one, and chunks - 1 would wrap.
  if (chunks == 0) return kWaveformHeaderSize;
  const std::uint32_t last = chunks - 1;
  // Only the last chunk may be short. Three chunks of a two-channel, 2500-point cache take 116 + 2
  // x 8064 + 64 + 2 x 500 x 4 = 20,308 bytes.
  return WaveformChunkOffset(header, last) + kWaveformChunkHeaderSize +
         std::uint64_t{header.channels} * WaveformChunkPoints(header, last) * 4u;
}
