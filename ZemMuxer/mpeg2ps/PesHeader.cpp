/*
 * Writes a PES header with its optional time stamps into the caller's buffer. PesStampBytes alone
 * decides which stamps appear, so callers can compute the header's size before writing it.
 */
#include "ZemMuxer/mpeg2ps/PesHeader.h"

#include <cmath>
#include <cstring>

namespace UMC {

namespace {

void WriteTime(std::uint8_t prefix, double seconds, std::uint8_t* out) {
  // The mask wraps the time after about 26.5 hours. One second is 90000, which with prefix 2
  // becomes 21 00 05 BF 21.
  const auto value = static_cast<std::uint64_t>(std::llround(seconds * 90000.0)) & ((std::uint64_t{1} << 33) - 1);
  out[0] = static_cast<std::uint8_t>((prefix << 4) | ((value >> 29) & 0x0E) | 1);
  out[1] = static_cast<std::uint8_t>(value >> 22);
  out[2] = static_cast<std::uint8_t>(((value >> 14) & 0xFE) | 1);
  out[3] = static_cast<std::uint8_t>(value >> 7);
  out[4] = static_cast<std::uint8_t>(((value << 1) & 0xFE) | 1);
}

}  // namespace

std::uint8_t PesStampBytes(double pts, double dts) {
  if (pts < 0) return 0;
  return dts >= 0 ? 10 : 5;
}

std::uint32_t WritePesHeader(const PesHeaderFields& fields, std::uint8_t* out) {
  const std::uint8_t stampBytes = PesStampBytes(fields.pts, fields.dts);
  out[0] = 0;
  out[1] = 0;
  out[2] = 1;
  out[3] = fields.streamId;
  out[4] = static_cast<std::uint8_t>(fields.packetLength >> 8);
  out[5] = static_cast<std::uint8_t>(fields.packetLength);
  out[6] = 0x80;
  out[7] = stampBytes == 10 ? 0xC0 : stampBytes == 5 ? 0x80 : 0x00;
  // Counts only what follows the first nine bytes: two stamps and one stuffing byte give 11, in a
  // header of 20.
  out[8] = static_cast<std::uint8_t>(stampBytes + fields.stuffing);
  if (stampBytes > 0) WriteTime(stampBytes == 10 ? 3 : 2, fields.pts, out + 9);
  if (stampBytes == 10) WriteTime(1, fields.dts, out + 14);
  std::memset(out + 9 + stampBytes, 0xFF, fields.stuffing);
  return 9u + stampBytes + fields.stuffing;
}

}  // namespace UMC
