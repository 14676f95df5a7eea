/*
 * Lays out the structures that open a program stream pack and the padding that closes it, byte by
 * byte into memory the caller provides. The writers check neither the pointer nor the room, so the
 * caller sizes the buffer beforehand, with SystemHeaderSize for the header that grows with its
 * streams. Pack and system header share one rate conversion, and nothing is kept between calls.
 */
#include "ZemMuxer/mpeg2ps/PackHeaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UMC {

namespace {

// Rates travel in units of 50 bytes per second, in 22 bits, never 0.
std::uint32_t RateUnits(double bytesPerSecond) {
  // 1000000 bytes per second become 20000 units; less than 50 is raised to 1.
  const double units = std::floor(bytesPerSecond / 50);
  return static_cast<std::uint32_t>(std::clamp(units, 1.0, static_cast<double>((1u << 22) - 1)));
}

// Buffer bound of the system header: scale 0 (128-byte units) for audio,
// scale 1 (1024-byte units) for the rest, 13 bits.
void WriteBufferBound(const SystemHeaderStream& stream, std::uint8_t* out) {
  const bool audio = stream.streamId == 0xB8 || (stream.streamId >= 0xBF && stream.streamId <= 0xDF);
  // The cap keeps the bound out of the scale and marker bits of out[1]. Stream 0xC0 at 48000 gives
  // 375, written as C1 77.
  const std::uint32_t bound = std::min<std::uint32_t>(stream.bytesPerSecond / (audio ? 128 : 1024), 0x1FFF);
  out[0] = stream.streamId;
  out[1] = static_cast<std::uint8_t>(0xC0 | (audio ? 0 : 0x20) | (bound >> 8));
  out[2] = static_cast<std::uint8_t>(bound);
}

}  // namespace

std::uint32_t SystemHeaderSize(const SystemHeaderFields& fields) {
  return 12 + 3 * static_cast<std::uint32_t>(fields.streams.size());
}

std::uint32_t WritePackHeader(double clockSeconds, double muxRate, std::uint8_t* out) {
  // One second is 27000000 ticks, split into base 90000 and extension 0. A negative clock counts
  // as 0.
  const auto scr = static_cast<std::uint64_t>(std::floor(std::max(clockSeconds, 0.0) * 27000000.0));
  const std::uint64_t base = (scr / 300) & ((std::uint64_t{1} << 33) - 1);
  const auto extension = static_cast<std::uint32_t>(scr % 300);
  const std::uint32_t rate = RateUnits(muxRate);
  out[0] = 0;
  out[1] = 0;
  out[2] = 1;
  out[3] = 0xBA;
  // Marker bits cut the 33-bit base into groups of 3, 15 and 15, hence the uneven shifts up to
  // out[8].
  out[4] = static_cast<std::uint8_t>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03));
  out[5] = static_cast<std::uint8_t>(base >> 20);
  out[6] = static_cast<std::uint8_t>(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03));
  out[7] = static_cast<std::uint8_t>(base >> 5);
  out[8] = static_cast<std::uint8_t>(((base << 3) & 0xF8) | 0x04 | ((extension >> 7) & 0x03));
  out[9] = static_cast<std::uint8_t>(((extension << 1) & 0xFE) | 0x01);
  out[10] = static_cast<std::uint8_t>(rate >> 14);
  out[11] = static_cast<std::uint8_t>(rate >> 6);
  out[12] = static_cast<std::uint8_t>(((rate << 2) & 0xFC) | 0x03);
  out[13] = 0xF8;  // no pack stuffing
  return kPackHeaderSize;
}

std::uint32_t WriteSystemHeader(const SystemHeaderFields& fields, std::uint8_t* out) {
  const std::uint32_t size = SystemHeaderSize(fields);
  // The length leaves out the start code and itself: two streams make 18 bytes and a length of 12.
  const std::uint32_t headerLength = size - 6;
  const std::uint32_t rate = RateUnits(fields.rateBound);
  out[0] = 0;
  out[1] = 0;
  out[2] = 1;
  out[3] = 0xBB;
  out[4] = static_cast<std::uint8_t>(headerLength >> 8);
  out[5] = static_cast<std::uint8_t>(headerLength);
  out[6] = static_cast<std::uint8_t>(0x80 | ((rate >> 15) & 0x7F));
  out[7] = static_cast<std::uint8_t>(rate >> 7);
  out[8] = static_cast<std::uint8_t>(((rate << 1) & 0xFE) | 0x01);
  out[9] = static_cast<std::uint8_t>((fields.audioBound & 0x3F) << 2);
  out[10] = static_cast<std::uint8_t>(0x20 | (fields.videoBound & 0x1F));
  out[11] = 0x7F;
  std::uint32_t at = 12;
  for (const SystemHeaderStream& stream : fields.streams) {
    WriteBufferBound(stream, out + at);
    at += 3;
  }
  return size;
}

void WritePaddingPacket(std::uint32_t size, std::uint8_t* out) {
  // Size 6 gives length 0 and no filling; a smaller size would wrap around.
  const std::uint32_t length = size - 6;
  out[0] = 0;
  out[1] = 0;
  out[2] = 1;
  out[3] = 0xBE;
  out[4] = static_cast<std::uint8_t>(length >> 8);
  out[5] = static_cast<std::uint8_t>(length);
  std::memset(out + 6, 0xFF, length);
}

}  // namespace UMC
