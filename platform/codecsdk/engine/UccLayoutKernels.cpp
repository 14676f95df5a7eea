/*
 * Converts frames to and from libswscale pictures row by row, in Unpack and Pack pairs that walk
 * the same layout in opposite directions. The entry points find rows through FrameRow and
 * PictureRow, then either move samples themselves or hand the row to a shared helper for chroma
 * order or luma width. Nothing is kept between calls, and neither pointers nor sizes are checked.
 * The caller therefore supplies planes that have room for the last, partly used group of pixels,
 * because group counts are rounded up.
 */
#include "platform/codecsdk/engine/UccLayoutKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform::codecsdk {

namespace {

constexpr int kY41PGroupPixels = 8;
constexpr int kY41PGroupBytes = 12;
constexpr int kXyzComponents = 3;
// The intermediate holds 12 significant bits at the top of 16, which is why UnpackXyz ends with a
// shift by 4.
constexpr int kXyzIntermediateDepth = 12;

// The row number is widened before the multiplication, so the offset of a late row in a large
// frame is not computed in int.
std::uint8_t* FrameRow(const UccFrame& frame, int plane, int y) {
  return frame.plane[plane] + static_cast<std::ptrdiff_t>(y) * frame.stride[plane];
}

// The picture is const but its sample memory is not: the Pack kernels read through this pointer
// and the Unpack kernels write through it.
std::uint8_t* PictureRow(const SwsPicture& picture, int plane, int y) {
  return picture.data[plane] + static_cast<std::ptrdiff_t>(y) * picture.linesize[plane];
}

// Rounds up, so a partial group still has its chroma sample: width 5 gives 2, width 8 also gives
// 2.
int QuarterWidth(int width) { return (width + 3) / 4; }

// Exchanges the bytes 0 and 2 of every four-byte pixel pair of a row.
void SwapChromaBytes(const std::uint8_t* from, std::uint8_t* to, int width) {
  // An odd width still moves a whole four-byte pair. The two rows must not overlap, because out[0]
  // is written before in[0] is read for out[2].
  for (int pair = 0; pair < (width + 1) / 2; ++pair) {
    const std::uint8_t* in = from + 4 * pair;
    std::uint8_t* out = to + 4 * pair;
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = in[3];
  }
}

// The copy through memcpy allows any address, as a row need not start on an even byte. The value
// is in the byte order of the host, so the little-endian formats rely on a little-endian host.
std::uint16_t Load16(const std::uint8_t* bytes, std::ptrdiff_t index) {
  std::uint16_t value;
  std::memcpy(&value, bytes + 2 * index, sizeof value);
  return value;
}

// Keeps only the low 16 bits of value, so callers limit the sample first.
void Store16(std::uint8_t* bytes, std::ptrdiff_t index, std::uint32_t value) {
  const auto narrow = static_cast<std::uint16_t>(value);
  std::memcpy(bytes + 2 * index, &narrow, sizeof narrow);
}

// Where the luma of pixel i of a Y41P group lies.
constexpr int kY41PLuma[kY41PGroupPixels] = {1, 3, 5, 7, 8, 9, 10, 11};
// U and V of the group's first and second half.
constexpr int kY41PU[2] = {0, 4};
// Both chroma tables are indexed by i / 4: pixels 0 to 3 of a group use entry 0, pixels 4 to 7
// entry 1.
constexpr int kY41PV[2] = {2, 6};

// Half-width luma samples, every step bytes, as one sample per pixel.
void WidenLuma(const std::uint8_t* from, int step, std::uint8_t* to, int width) {
  // The division comes first: with step 2, pixels 4 and 5 both read byte 4.
  for (int x = 0; x < width; ++x) to[x] = from[x / 2 * step];
}

// Full-width luma as half-width samples, two pixels averaged.
void NarrowLuma(const std::uint8_t* from, std::uint8_t* to, int step, int width) {
  // At an odd width the last sample has no right neighbour and is averaged with itself, which
  // leaves it unchanged. The added 1 rounds halves up, so 10 and 11 give 11; the sum is formed in
  // int and cannot wrap.
  for (int j = 0; j < (width + 1) / 2; ++j) {
    const int right = std::min(2 * j + 1, width - 1);
    to[j * step] = static_cast<std::uint8_t>((from[2 * j] + from[right] + 1) / 2);
  }
}

// Y211 keeps a group's U and V at bytes 1 and 3, its luma at bytes 0 and 2.
constexpr int kY211GroupBytes = 4;
// Luma sample j lies at byte 2 * j, skipping the chroma between: sample 3 is at byte 6, which is
// byte 2 of the second group.
constexpr int kY211LumaStep = 2;

constexpr int kCljrGroupPixels = 4;
constexpr int kCljrLumaBits = 5;
constexpr int kCljrChromaBits = 6;
constexpr std::uint32_t kCljrLumaMask = (1u << kCljrLumaBits) - 1;
constexpr std::uint32_t kCljrChromaMask = (1u << kCljrChromaBits) - 1;

// Built from single bytes, so the result depends neither on the host's byte order nor on the
// alignment of the word.
std::uint32_t LoadBigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void StoreBigEndian32(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Where luma sample i of a CLJR word starts: Y0 lowest, above the chroma.
constexpr int CljrLumaShift(int i) { return 2 * kCljrChromaBits + kCljrLumaBits * i; }

}  // namespace

void UnpackCljr(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    std::uint8_t* luma = PictureRow(picture, 0, y);
    for (int g = 0; g < QuarterWidth(width); ++g) {
      const std::uint32_t word = LoadBigEndian32(row + 4 * g);
      // The second condition stops inside the last word when width is not a multiple of four: at
      // width 6 the second word supplies only pixels 4 and 5.
      for (int i = 0; i < kCljrGroupPixels && kCljrGroupPixels * g + i < width; ++i) {
        // Five bits spread over eight, their top bits repeated below.
        const std::uint32_t sample = word >> CljrLumaShift(i) & kCljrLumaMask;
        // Repeating the top bits makes the range reach both ends: 31 becomes 248 + 7 = 255 and 0
        // stays 0.
        luma[kCljrGroupPixels * g + i] = static_cast<std::uint8_t>(sample << 3 | sample >> 2);
      }
      // Chroma is only shifted, with no bits repeated, so the neutral 32 becomes exactly 128;
      // repeating bits would give 130.
      PictureRow(picture, 1, y)[g] = static_cast<std::uint8_t>((word >> kCljrChromaBits & kCljrChromaMask) << 2);
      PictureRow(picture, 2, y)[g] = static_cast<std::uint8_t>((word & kCljrChromaMask) << 2);
    }
  }
}

void PackCljr(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    const std::uint8_t* luma = PictureRow(picture, 0, y);
    for (int g = 0; g < QuarterWidth(width); ++g) {
      // Dropping the two low bits undoes the shift in UnpackCljr, so chroma that came from a CLJR
      // word returns unchanged.
      std::uint32_t word = std::uint32_t{PictureRow(picture, 1, y)[g]} >> 2 << kCljrChromaBits |
                           std::uint32_t{PictureRow(picture, 2, y)[g]} >> 2;
      for (int i = 0; i < kCljrGroupPixels; ++i) {
        // A partial last word is filled by repeating the last pixel: at width 6 the second word
        // takes pixels 4, 5, 5, 5.
        const int x = std::min(kCljrGroupPixels * g + i, width - 1);
        // The lumas start at bits 12, 17, 22 and 27, so the last one ends at bit 31 and the word
        // is full. The fields do not overlap, which is what lets them be combined with OR.
        word |= std::uint32_t{luma[x]} >> 3 << CljrLumaShift(i);
      }
      StoreBigEndian32(row + 4 * g, word);
    }
  }
}

void UnpackY211(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    // The helper reads only even bytes of the row; the loop below takes the chroma from the odd
    // ones.
    WidenLuma(row, kY211LumaStep, PictureRow(picture, 0, y), width);
    for (int g = 0; g < QuarterWidth(width); ++g) {
      PictureRow(picture, 1, y)[g] = row[kY211GroupBytes * g + 1];
      PictureRow(picture, 2, y)[g] = row[kY211GroupBytes * g + 3];
    }
  }
}

void PackY211(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    // Luma goes to the even bytes and chroma to the odd ones, so the order of the two steps does
    // not matter.
    NarrowLuma(PictureRow(picture, 0, y), row, kY211LumaStep, width);
    for (int g = 0; g < QuarterWidth(width); ++g) {
      row[kY211GroupBytes * g + 1] = PictureRow(picture, 1, y)[g];
      row[kY211GroupBytes * g + 3] = PictureRow(picture, 2, y)[g];
    }
  }
}

void Unpack211P(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // Luma lies without gaps in its own plane here, hence step 1 where Y211 needs 2.
    WidenLuma(FrameRow(source, 0, y), 1, PictureRow(picture, 0, y), width);
    for (int plane = 1; plane <= 2; ++plane)
      std::memcpy(PictureRow(picture, plane, y), FrameRow(source, plane, y),
                  static_cast<std::size_t>(QuarterWidth(width)));
  }
}

void Pack211P(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    NarrowLuma(PictureRow(picture, 0, y), FrameRow(destination, 0, y), 1, width);
    for (int plane = 1; plane <= 2; ++plane)
      std::memcpy(FrameRow(destination, plane, y), PictureRow(picture, plane, y),
                  static_cast<std::size_t>(QuarterWidth(width)));
  }
}

void UnpackVyuy(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  // Exchanging bytes 0 and 2 is its own inverse, so PackVyuy uses the same helper with the rows
  // swapped.
  for (int y = 0; y < height; ++y) SwapChromaBytes(FrameRow(source, 0, y), PictureRow(picture, 0, y), width);
}

void PackVyuy(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) SwapChromaBytes(PictureRow(picture, 0, y), FrameRow(destination, 0, y), width);
}

void Unpack410P(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(PictureRow(picture, 0, y), FrameRow(source, 0, y), static_cast<std::size_t>(width));
    // Picture rows 0 and 1 both read chroma row 0, rows 2 and 3 row 1; an odd height uses its last
    // chroma row once.
    for (int plane = 1; plane <= 2; ++plane)
      std::memcpy(PictureRow(picture, plane, y), FrameRow(source, plane, y / 2),
                  static_cast<std::size_t>(QuarterWidth(width)));
  }
}

void Pack410P(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y)
    std::memcpy(FrameRow(destination, 0, y), PictureRow(picture, 0, y), static_cast<std::size_t>(width));
  for (int row = 0; row < (height + 1) / 2; ++row) {
    // With an odd height the last chroma row has no partner and is averaged with itself: at height
    // 5, row 2 takes picture row 4 twice.
    const int lower = std::min(2 * row + 1, height - 1);
    for (int plane = 1; plane <= 2; ++plane) {
      const std::uint8_t* upperRow = PictureRow(picture, plane, 2 * row);
      const std::uint8_t* lowerRow = PictureRow(picture, plane, lower);
      std::uint8_t* out = FrameRow(destination, plane, row);
      for (int x = 0; x < QuarterWidth(width); ++x)
        out[x] = static_cast<std::uint8_t>((upperRow[x] + lowerRow[x] + 1) / 2);
    }
  }
}

void UnpackY41P(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    std::uint8_t* luma = PictureRow(picture, 0, y);
    std::uint8_t* u = PictureRow(picture, 1, y);
    std::uint8_t* v = PictureRow(picture, 2, y);
    for (int x = 0; x < width; ++x) {
      // Pixel 13 lies in group 1, which starts at byte 12; its place in the group is 5, so its
      // luma is byte 12 + 9 = 21.
      const std::uint8_t* group = row + x / kY41PGroupPixels * kY41PGroupBytes;
      const int i = x % kY41PGroupPixels;
      luma[x] = group[kY41PLuma[i]];
      // Chroma is read once per four pixels, at the first of them. Pixel 12 has i = 4 and fills
      // u[3] from byte 4 of its group.
      if (i % 4 == 0) {
        u[x / 4] = group[kY41PU[i / 4]];
        v[x / 4] = group[kY41PV[i / 4]];
      }
    }
  }
}

void PackY41P(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    const std::uint8_t* luma = PictureRow(picture, 0, y);
    const std::uint8_t* u = PictureRow(picture, 1, y);
    const std::uint8_t* v = PictureRow(picture, 2, y);
    for (int x = 0; x < width; ++x) {
      // Same addressing as in UnpackY41P, with the tables now giving the place to write.
      std::uint8_t* group = row + x / kY41PGroupPixels * kY41PGroupBytes;
      const int i = x % kY41PGroupPixels;
      group[kY41PLuma[i]] = luma[x];
      if (i % 4 == 0) {
        group[kY41PU[i / 4]] = u[x / 4];
        group[kY41PV[i / 4]] = v[x / 4];
      }
    }
  }
}

template <int Depth>
void UnpackXyz(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  constexpr std::uint32_t kTop = (1u << Depth) - 1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = FrameRow(source, 0, y);
    std::uint8_t* out = PictureRow(picture, 0, y);
    for (int i = 0; i < kXyzComponents * width; ++i) {
      std::uint32_t sample = 0;
      if constexpr (Depth == 8) {
        // Eight bits spread over twelve, their top bits repeated below.
        sample = std::uint32_t{in[i]} << 4 | std::uint32_t{in[i]} >> 4;
      } else {
        // Values above 4095 are limited first: without that, 0x1000 shifted by 4 would lose its
        // only set bit in Store16 and turn into 0.
        sample = std::min<std::uint32_t>(Load16(in, i), kTop);
      }
      Store16(out, i, sample << (16 - kXyzIntermediateDepth));
    }
  }
}

template <int Depth>
void PackXyz(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  // The number of low bits given up: 8 for XYZ+8 and 4 for XYZ+12.
  constexpr int kDrop = 16 - Depth;
  constexpr std::uint32_t kTop = (1u << Depth) - 1;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = PictureRow(picture, 0, y);
    std::uint8_t* out = FrameRow(destination, 0, y);
    for (int i = 0; i < kXyzComponents * width; ++i) {
      // Adds half of the last kept step before shifting, so the result is rounded. The sum needs
      // 32 bits and the limit: for depth 8, 0xFFF0 + 0x80 = 0x10070 shifts down to 256, which
      // would be stored as 0 if it were not held at 255.
      const std::uint32_t sample = std::min((std::uint32_t{Load16(in, i)} + (1u << (kDrop - 1))) >> kDrop, kTop);
      if constexpr (Depth == 8)
        out[i] = static_cast<std::uint8_t>(sample);
      else
        Store16(out, i, sample);
    }
  }
}

// The template bodies are visible only in this source, so a depth used elsewhere must be
// instantiated here or it will not link.
template void UnpackXyz<8>(const UccFrame&, const SwsPicture&, int, int);
template void UnpackXyz<12>(const UccFrame&, const SwsPicture&, int, int);
template void PackXyz<8>(const SwsPicture&, const UccFrame&, int, int);
template void PackXyz<12>(const SwsPicture&, const UccFrame&, int, int);

}  // namespace platform::codecsdk
