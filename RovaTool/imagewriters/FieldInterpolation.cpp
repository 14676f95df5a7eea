/*
 * Rebuilds or blends the rows of a packed RGB picture in place. FieldInterpolate refuses what it
 * cannot handle, then wraps the buffer in Rows, whose Copy and Average do the work of all three
 * modes. The two keep modes average only rows that they have not rebuilt themselves, while
 * blending needs the old neighbours of each row and so builds its result in a second buffer.
 */
#include "RovaTool/imagewriters/FieldInterpolation.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "RovaVideoInfo.h"

namespace {

// Bytes per pixel and sample width of the layouts that can be rebuilt; 0
// for the others.
struct RowLayout {
  int pixelBytes;
  int sampleBytes;
  bool bigEndian;
};

RowLayout LayoutOf(UINT fourCC) {
  switch (fourCC) {
    case VideoFourCC_RGB3:
    case VideoFourCC_BGR3:
      return {3, 1, false};
    case VideoFourCC_BGR4:
    case VideoFourCC_BGRA:
    case VideoFourCC_ARGB:
      return {4, 1, false};
    case VideoFourCC_A64L:
      return {8, 2, false};
    case VideoFourCC_b64a:
      return {8, 2, true};
    default:
      return {0, 0, false};
  }
}

class Rows {
 public:
  Rows(BYTE* pixels, INT stride, std::size_t rowBytes, const RowLayout& layout)
      : pixels_(pixels), stride_(stride), rowBytes_(rowBytes), layout_(layout) {}

  // The offset is computed in 64 bits, as stride times row can exceed an INT.
  BYTE* Row(INT y) const { return pixels_ + std::int64_t{stride_} * y; }
  void Copy(INT to, INT from) const { std::memcpy(Row(to), Row(from), rowBytes_); }
  // out = rounded mean of a and b, sample by sample; out may be a or b.
  void Average(BYTE* out, const BYTE* a, const BYTE* b) const {
    if (layout_.sampleBytes == 1) {
      // The bytes are added as int, so 255 + 255 + 1 does not wrap. Halves round up: 10 and 13
      // give 12.
      for (std::size_t i = 0; i < rowBytes_; ++i) out[i] = static_cast<BYTE>((a[i] + b[i] + 1) / 2);
      return;
    }
    // Offset of the more significant byte in a sample. The bytes must be joined before averaging:
    // little-endian FF 00 (255) and 01 01 (257) give 256, stored as 00 01, while averaging byte by
    // byte would give 384.
    const int high = layout_.bigEndian ? 0 : 1;
    for (std::size_t i = 0; i + 1 < rowBytes_; i += 2) {
      const unsigned x = (unsigned{a[i + high]} << 8) | a[i + 1 - high];
      const unsigned y = (unsigned{b[i + high]} << 8) | b[i + 1 - high];
      const unsigned mean = (x + y + 1) / 2;
      out[i + high] = static_cast<BYTE>(mean >> 8);
      out[i + 1 - high] = static_cast<BYTE>(mean);
    }
  }
  std::size_t RowBytes() const { return rowBytes_; }

 private:
  BYTE* pixels_;
  INT stride_;
  std::size_t rowBytes_;
  RowLayout layout_;
};

void KeepEvenRows(const Rows& rows, INT height) {
  // With height 6, rows 1 and 3 become the mean of the rows around them; row 5 has no row below
  // and becomes a copy of row 4.
  for (INT k = 0; 2 * k + 2 < height; ++k) rows.Average(rows.Row(2 * k + 1), rows.Row(2 * k), rows.Row(2 * k + 2));
  rows.Copy(height - 1, height - 2);
}

void KeepOddRows(const Rows& rows, INT height) {
  // Row 0 has no row above, so it copies row 1. With height 6 the loop then rebuilds rows 2 and 4.
  rows.Copy(0, 1);
  for (INT k = 0; 2 * k + 3 < height; ++k) rows.Average(rows.Row(2 * k + 2), rows.Row(2 * k + 1), rows.Row(2 * k + 3));
}

// An inner row counts about half and each neighbour a quarter: samples 10, 20, 40 give neighbours
// 25 and a result of 23. The first and last rows are averaged with their single neighbour.
void BlendRows(const Rows& rows, INT height) {
  const std::size_t bytes = rows.RowBytes();
  std::vector<BYTE> blended(bytes * static_cast<std::size_t>(height));
  std::vector<BYTE> neighbours(bytes);
  const auto out = [&](INT y) { return blended.data() + bytes * static_cast<std::size_t>(y); };
  rows.Average(out(0), rows.Row(0), rows.Row(1));
  for (INT y = 1; y + 1 < height; ++y) {
    rows.Average(neighbours.data(), rows.Row(y - 1), rows.Row(y + 1));
    rows.Average(out(y), rows.Row(y), neighbours.data());
  }
  rows.Average(out(height - 1), rows.Row(height - 1), rows.Row(height - 2));
  for (INT y = 0; y < height; ++y) std::memcpy(rows.Row(y), out(y), bytes);
}

}  // namespace

void FieldInterpolate(UINT fourCC, BYTE* pixels, INT width, INT stride, INT height, INT fieldOrder, INT interpolation) {
  const RowLayout layout = LayoutOf(fourCC);
  // Two rows are the minimum because the modes read row 1 and row height - 2.
  if ((fieldOrder != 0 && fieldOrder != 1) || layout.pixelBytes == 0 || height < 2 || width < 1) return;
  const Rows rows(pixels, stride, std::size_t(layout.pixelBytes) * static_cast<std::size_t>(width), layout);
  switch (interpolation) {
    case 1:
      KeepEvenRows(rows, height);
      break;
    case 2:
      KeepOddRows(rows, height);
      break;
    case 3:
      BlendRows(rows, height);
      break;
    default:
      break;
  }
}
