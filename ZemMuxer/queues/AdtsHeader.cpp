/*
 * Unpacks the ADTS fields that give a frame's length and duration; the sampling index read here
 * becomes a rate through the table in AdtsSamplingRate.
 */
#include "ZemMuxer/queues/AdtsHeader.h"

#include <array>

std::optional<AdtsHeader> ReadAdtsHeader(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size < 7) return std::nullopt;
  if (bytes[0] != 0xFF || (bytes[1] & 0xF0) != 0xF0) return std::nullopt;
  AdtsHeader header;
  header.samplingIndex = (bytes[2] >> 2) & 0x0Fu;
  // Thirteen bits spread over three bytes as 2 + 8 + 3: low bits 0, then 0x20 and 0x1F, give 256.
  header.frameLength = ((bytes[3] & 0x03u) << 11) | (static_cast<std::uint32_t>(bytes[4]) << 3) | (bytes[5] >> 5);
  header.rawDataBlocks = bytes[6] & 0x03u;
  return header;
}

std::uint32_t AdtsSamplingRate(std::uint32_t samplingIndex) {
  static constexpr std::array<std::uint32_t, 13> kRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                           22050, 16000, 12000, 11025, 8000,  7350};
  return samplingIndex < kRates.size() ? kRates[samplingIndex] : 0;
}
