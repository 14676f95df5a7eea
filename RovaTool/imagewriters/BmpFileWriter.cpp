/*
 * Writes an uncompressed 32-bit BMP in one pass: a 54-byte header built in memory, then the rows
 * from the bottom up. The file stays open and belongs to the caller, who must also deal with a
 * partly written one when the result is false.
 */
#include <array>
#include <cstdint>

#include "RovaTool/imagewriters/StillFileWriters.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

template <std::size_t N>
void PutLittleEndian(std::array<BYTE, 54>& header, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < N; ++i) header[at + i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace

bool WriteBmpFile(std::FILE* file, const RgbPicture& picture) {
  // Four bytes per pixel keep each row a multiple of four, so the row padding BMP asks for is not
  // needed.
  const std::uint64_t rowBytes = std::uint64_t{4} * static_cast<std::uint32_t>(picture.width);
  const std::uint64_t imageBytes = rowBytes * static_cast<std::uint32_t>(picture.height);
  const std::uint64_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + imageBytes;
  // The header stores the file size in 32 bits, so a larger picture is refused before anything is
  // written.
  if (picture.sixteenBit || fileBytes > UINT32_MAX) return false;

  // The bytes not set below stay zero, among them the compression field, where zero means
  // uncompressed.
  std::array<BYTE, kFileHeaderBytes + kInfoHeaderBytes> header{'B', 'M'};
  PutLittleEndian<4>(header, 2, fileBytes);
  PutLittleEndian<4>(header, 10, kFileHeaderBytes + kInfoHeaderBytes);
  PutLittleEndian<4>(header, 14, kInfoHeaderBytes);
  PutLittleEndian<4>(header, 18, static_cast<std::uint32_t>(picture.width));
  PutLittleEndian<4>(header, 22, static_cast<std::uint32_t>(picture.height));  // positive: bottom-up
  PutLittleEndian<2>(header, 26, 1);                                           // planes
  PutLittleEndian<2>(header, 28, 32);                                          // bits per pixel
  PutLittleEndian<4>(header, 34, imageBytes);
  // The field counts pixels per metre: 72 / 0.0254 is about 2835.
  PutLittleEndian<4>(header, 38, 2835);  // 72 dots per inch
  PutLittleEndian<4>(header, 42, 2835);
  if (std::fwrite(header.data(), header.size(), 1, file) != 1) return false;
  for (INT y = picture.height - 1; y >= 0; --y) {
    const BYTE* row = picture.pixels + std::int64_t{picture.stride} * y;
    if (std::fwrite(row, rowBytes, 1, file) != 1) return false;
  }
  return true;
}
