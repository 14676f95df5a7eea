#pragma once
// The PES packet header of ISO/IEC 13818-1 as the MPEG-2 writers lay it
// out: no flags but PTS_DTS_flags, times in 90 kHz, stuffing bytes 0xFF.

#include <cstdint>

namespace UMC {

struct PesHeaderFields {
  std::uint8_t streamId = 0;
  // 0 for a packet too long to state its length.
  std::uint16_t packetLength = 0;
  double pts = -1;  // seconds; -1 none
  double dts = -1;  // seconds; -1 none, written only with a PTS
  std::uint8_t stuffing = 0;
};

// PES_header_data_length for the stamps given, without stuffing.
std::uint8_t PesStampBytes(double pts, double dts);
// Writes the header at out; answers its size (9 + stamps + stuffing).
std::uint32_t WritePesHeader(const PesHeaderFields& fields, std::uint8_t* out);

}  // namespace UMC
