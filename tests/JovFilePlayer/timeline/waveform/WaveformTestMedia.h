/*
 * Generates 16-bit PCM, wraps PCM in a reader, and moves whole files between disk and byte
 * vectors. Samples are stored low byte first and interleaved by channel, and Int16At reads back
 * the same layout that MakeTonePcm16 writes.
 */
#pragma once
// Test movies for the waveform cache: a file on disk standing for the
// movie, and the PCM its reader delivers.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PcmFileReader.h"
#include "platform/text/Path.h"

// 16-bit stereo: a tone per channel whose amplitude changes every second.
inline std::vector<std::uint8_t> MakeTonePcm16(int rate, int channels, double seconds) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<std::uint8_t> pcm(frames * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      // The amplitude climbs from 1000 in the first second to 30000 in the thirtieth, then starts
      // over. Adding the channel number and the ripple of at most 6 keeps stereo peaks within
      // 30007, which fits 16 bits.
      const double amplitude = 1000.0 * (1 + static_cast<double>((i / static_cast<std::size_t>(rate)) % 30)) + c;
      const auto value = static_cast<std::int16_t>(amplitude * std::sin(static_cast<double>(i) * (0.01 + 0.003 * c)) +
                                                   static_cast<double>(i % 7));
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      // Going through the unsigned type keeps the bit pattern of negative values: -2 is stored as
      // FE FF.
      pcm[at] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF);
      pcm[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    }
  return pcm;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::int16_t Int16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The offset counts bytes, not samples, and the byte after it must exist too.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

inline platform::ComPtr<PcmFileReader> MakeReader(int rate, int bits, int channels, std::vector<std::uint8_t> pcm) {
  return platform::ComPtr<PcmFileReader>(new PcmFileReader(rate, bits, channels, std::move(pcm)));
}
