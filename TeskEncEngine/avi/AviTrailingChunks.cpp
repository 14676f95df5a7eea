/*
 * Builds two fixed-size RIFF chunks in memory, tag and length first, with zeros wherever nothing
 * is set.
 */
#include "TeskEncEngine/avi/AviTrailingChunks.h"

#include <cstring>

#include "TeskEncEngine/avi/AviRecords.h"

namespace {

// Copies the value in host byte order, so the result is little-endian only on a little-endian
// machine.
void PutLittle(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

void PutBig(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

std::vector<std::uint8_t> MakePrmAChunk(std::uint32_t numerator, std::uint32_t denominator) {
  std::vector<std::uint8_t> chunk(28, 0);
  PutLittle(chunk, 0, avi::FourCC("PrmA"));
  // The length leaves out the 8 header bytes: 28 - 8 = 20.
  PutLittle(chunk, 4, 20);
  PutLittle(chunk, 8, avi::FourCC("PARF"));
  // A numerator of 10 is stored as 00 00 00 0A.
  PutBig(chunk, 20, numerator);
  PutBig(chunk, 24, denominator);
  return chunk;
}

std::vector<std::uint8_t> MakeCtsIChunk(int fieldOrder) {
  std::vector<std::uint8_t> chunk(204, 0);
  PutLittle(chunk, 0, avi::FourCC("CtsI"));
  // Again without the header: 204 - 8 = 196.
  PutLittle(chunk, 4, 196);
  chunk[10] = 2;
  std::memset(chunk.data() + 20, 0xFF, 12);
  PutLittle(chunk, 32, fieldOrder >= 0 && fieldOrder <= 2 ? static_cast<std::uint32_t>(fieldOrder) : 0u);
  return chunk;
}
