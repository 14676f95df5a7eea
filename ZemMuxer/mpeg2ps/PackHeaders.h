#pragma once
// The pack header and the system header of an ISO/IEC 13818-1 program
// stream, and the padding packet that fills a pack.

#include <cstdint>
#include <vector>

namespace UMC {

constexpr std::uint32_t kPackHeaderSize = 14;

// One stream of the system header: its stream_id and its rate.
struct SystemHeaderStream {
  std::uint8_t streamId = 0;
  std::uint32_t bytesPerSecond = 0;
};

struct SystemHeaderFields {
  std::uint32_t rateBound = 0;  // bytes per second
  std::uint8_t audioBound = 0;
  std::uint8_t videoBound = 0;
  std::vector<SystemHeaderStream> streams;
};

// The system header's size with its start code and length.
std::uint32_t SystemHeaderSize(const SystemHeaderFields& fields);

// The pack header for the SCR of the clock and the mux rate (bytes per
// second); answers its size.
std::uint32_t WritePackHeader(double clockSeconds, double muxRate, std::uint8_t* out);
std::uint32_t WriteSystemHeader(const SystemHeaderFields& fields, std::uint8_t* out);
// A padding packet of size bytes in all (at least 6).
void WritePaddingPacket(std::uint32_t size, std::uint8_t* out);

}  // namespace UMC
