#pragma once
// The fixed and variable ADTS header (ISO/IEC 13818-7) in front of each
// AAC frame, read in bit order from the frame's first 7 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>

struct AdtsHeader {
  std::uint32_t samplingIndex = 0;
  std::uint32_t frameLength = 0;    // header included
  std::uint32_t rawDataBlocks = 0;  // number_of_raw_data_blocks_in_frame
};

// The header at bytes; none when fewer than 7 bytes or no 0xFFF syncword.
std::optional<AdtsHeader> ReadAdtsHeader(const std::uint8_t* bytes, std::size_t size);

// The rate a sampling_frequency_index names; 0 for the reserved ones.
std::uint32_t AdtsSamplingRate(std::uint32_t samplingIndex);
