/*
 * Moves samples between frames whose layouts libswscale is not given directly and the intermediate
 * pictures it works on. The Unpack functions read a frame and fill a picture, and the Pack
 * functions go the other way; width and height count luma samples, and chroma sizes follow from
 * them, rounded up. FrameRow and PictureRow find the rows, the Load and Store helpers move words
 * in the host's byte order, and Narrow16, Widen16 and the alpha helpers change the depth. Pointers
 * and sizes are taken as given, so the buffers must already fit the layout. Nothing is kept
 * between calls.
 */
#include "platform/codecsdk/engine/UccKernels.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::codecsdk {

namespace {

constexpr std::uint32_t kTenBits = 0x3FF;
// v210 keeps the codes 0 to 3 and 1020 to 1023 out of its samples.
constexpr std::uint32_t kV210Lowest = 4;
constexpr std::uint32_t kV210Highest = 1019;

std::uint8_t* FrameRow(const UccFrame& frame, int plane, int y) {
  // The row number is widened before the multiplication, so a large frame does not overflow int,
  // and a negative stride steps backwards through memory.
  return frame.plane[plane] + static_cast<std::ptrdiff_t>(y) * frame.stride[plane];
}

std::uint8_t* PictureRow(const SwsPicture& picture, int plane, int y) {
  return picture.data[plane] + static_cast<std::ptrdiff_t>(y) * picture.linesize[plane];
}

std::uint16_t Load16(const std::uint8_t* bytes, std::ptrdiff_t index) {
  std::uint16_t value;
  // Copied rather than read through a cast pointer, since a row need not be aligned for 16-bit
  // access. index counts samples, not bytes.
  std::memcpy(&value, bytes + 2 * index, sizeof value);
  return value;
}

void Store16(std::uint8_t* bytes, std::ptrdiff_t index, std::uint32_t value) {
  // Bits above the lowest 16 are dropped without a check, so callers bring the value into range
  // first.
  const auto narrow = static_cast<std::uint16_t>(value);
  std::memcpy(bytes + 2 * index, &narrow, sizeof narrow);
}

std::uint32_t Load32(const std::uint8_t* bytes, std::ptrdiff_t index) {
  std::uint32_t value;
  std::memcpy(&value, bytes + 4 * index, sizeof value);
  return value;
}

void Store32(std::uint8_t* bytes, std::ptrdiff_t index, std::uint32_t value) {
  std::memcpy(bytes + 4 * index, &value, sizeof value);
}

// A 16-bit value rounded to depth bits, clamped to the top code.
std::uint32_t Narrow16(std::uint32_t value, int depth) {
  const int drop = 16 - depth;
  // Full depth has nothing to round, and the shift by drop - 1 below would be negative.
  if (drop == 0) return value;
  const std::uint32_t rounded = (value + (1u << (drop - 1))) >> drop;
  // Rounding can carry past the top code: at depth 10, 65535 gives (65535 + 32) >> 6 = 1024, which
  // is cut to 1023. Without the clamp the extra bit would reach the neighbouring field of a packed
  // word.
  return std::min(rounded, (1u << depth) - 1);
}

// A depth-bit value spread over 16 bits, its top bits repeated below.
std::uint32_t Widen16(std::uint32_t value, int depth) {
  if (depth == 16) return value;
  // Repeating the top bits maps full scale to full scale: at depth 10, 1023 gives 65472 | 63 =
  // 65535, where a plain shift would stop at 65472. depth must be at least 8, or the right shift
  // turns negative, and value must fit in depth bits.
  return (value << (16 - depth)) | (value >> (2 * depth - 16));
}

std::uint32_t Ten(std::uint32_t word, int shift) { return (word >> shift) & kTenBits; }

// 2-bit alpha against the full scale of wider samples.
std::uint32_t AlphaFrom2(std::uint32_t alpha, std::uint32_t top) { return alpha * top / 3; }
// Rounds to the nearest of the four levels: 600 of 1023 gives (1800 + 511) / 1023 = 2. alpha must
// not exceed top, or the result can outgrow two bits.
std::uint32_t AlphaTo2(std::uint32_t alpha, std::uint32_t top) { return (alpha * 3 + top / 2) / top; }

}  // namespace

// The v210 row is a run of 10-bit samples Cb, Y, Cr, Y..., three to a word.
void UnpackV210(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    std::uint8_t* planes[3] = {PictureRow(picture, 0, y), PictureRow(picture, 1, y), PictureRow(picture, 2, y)};
    for (int pair = 0; pair < (width + 1) / 2; ++pair) {
      const int first = 4 * pair;
      std::uint32_t samples[4];
      // Sample n sits in word n / 3 at bit 10 * (n % 3), so a pair may straddle words: pair 1
      // holds samples 4 to 7, found in word 1 at bits 10 and 20 and in word 2 at bits 0 and 10.
      for (int i = 0; i < 4; ++i) samples[i] = Ten(Load32(row, (first + i) / 3), 10 * ((first + i) % 3));
      Store16(planes[1], pair, samples[0]);
      Store16(planes[0], 2 * pair, samples[1]);
      Store16(planes[2], pair, samples[2]);
      // With an odd width the last pair's second luma has no column in the picture, so it is read
      // but not stored.
      if (2 * pair + 1 < width) Store16(planes[0], 2 * pair + 1, samples[3]);
    }
  }
}

// Rows are padded to whole 48-pixel blocks of 128 bytes; the padding is
// written as zeros, as far as the row's stride reaches.
void PackV210(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  const int blocks = (width + 47) / 48;
  // A stride shorter than the padded row limits what is written, so the copy stays within the row;
  // its absolute value counts because a bottom-up frame has a negative stride. For 1280 pixels, 27
  // blocks make 864 words, or 3456 bytes, if the stride allows.
  const std::size_t rowWords =
      std::min<std::size_t>(static_cast<std::size_t>(blocks) * 32,
                            static_cast<std::size_t>(std::llabs(std::int64_t{destination.stride[0]})) / 4);
  // Large enough for all the row's samples even when the stride has cut rowWords, so the loop
  // below can store without a bounds check: 50 pixels need 9 groups of 4 words.
  std::vector<std::uint32_t> words(std::max<std::size_t>(rowWords, static_cast<std::size_t>((width + 5) / 6) * 4));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* planes[3] = {PictureRow(picture, 0, y), PictureRow(picture, 1, y), PictureRow(picture, 2, y)};
    // Samples are merged with |=, so bits left from the row before would mix into this one.
    std::fill(words.begin(), words.end(), 0u);
    for (int pair = 0; pair < (width + 1) / 2; ++pair) {
      // The pixel missing at an odd width counts as 0, which the clamp below lifts to 4: it lies
      // inside the last pair and not in the zero padding.
      const std::uint32_t luma1 = 2 * pair + 1 < width ? Load16(planes[0], 2 * pair + 1) : 0;
      const std::uint32_t samples[4] = {Load16(planes[1], pair), Load16(planes[0], 2 * pair), Load16(planes[2], pair),
                                        luma1};
      for (int i = 0; i < 4; ++i) {
        const int index = 4 * pair + i;
        // The clamp also holds the sample to 10 bits, so it cannot spill into the next one in the
        // word.
        const std::uint32_t legal = std::clamp(samples[i], kV210Lowest, kV210Highest);
        words[static_cast<std::size_t>(index / 3)] |= legal << (10 * (index % 3));
      }
    }
    std::memcpy(FrameRow(destination, 0, y), words.data(), rowWords * sizeof(std::uint32_t));
  }
}

// Four words hold two pixels as Y, U, Y, V. Samples sit at the top of their words, so they are
// copied unscaled whatever the depth. V belongs to the second half of the pair: with 5 pixels, x =
// 4 reads word 11, so rows must be laid out for an even width.
void UnpackY2xx(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    std::uint8_t* planes[3] = {PictureRow(picture, 0, y), PictureRow(picture, 1, y), PictureRow(picture, 2, y)};
    for (int x = 0; x < width; ++x) {
      Store16(planes[0], x, Load16(row, 2 * x));
      if (x % 2 == 0) {
        Store16(planes[1], x / 2, Load16(row, 2 * x + 1));
        Store16(planes[2], x / 2, Load16(row, 2 * x + 3));
      }
    }
  }
}

template <int Depth>
void PackY2xx(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  // Rounds to Depth bits and moves the result back to the top of the word, leaving zeros below: at
  // depth 10, 1000 becomes 16 and is stored as 1024.
  const auto high = [](std::uint32_t value) { return Narrow16(value, Depth) << (16 - Depth); };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    const std::uint8_t* planes[3] = {PictureRow(picture, 0, y), PictureRow(picture, 1, y), PictureRow(picture, 2, y)};
    for (int x = 0; x < width; ++x) {
      Store16(row, 2 * x, high(Load16(planes[0], x)));
      if (x % 2 == 0) {
        Store16(row, 2 * x + 1, high(Load16(planes[1], x / 2)));
        Store16(row, 2 * x + 3, high(Load16(planes[2], x / 2)));
      }
    }
  }
}

// The word holds U in its lowest 10 bits, then Y, then V, and two bits of alpha on top. The
// intermediate is 10 bits deep too, so colour needs no scaling, while an alpha of 2 becomes 2 *
// 1023 / 3 = 682.
void UnpackY410(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = Load32(row, x);
      Store16(PictureRow(picture, 0, y), x, Ten(word, 10));
      Store16(PictureRow(picture, 1, y), x, Ten(word, 0));
      Store16(PictureRow(picture, 2, y), x, Ten(word, 20));
      Store16(PictureRow(picture, 3, y), x, AlphaFrom2(word >> 30, kTenBits));
    }
  }
}

void PackY410(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t luma = Load16(PictureRow(picture, 0, y), x) & kTenBits;
      const std::uint32_t u = Load16(PictureRow(picture, 1, y), x) & kTenBits;
      const std::uint32_t v = Load16(PictureRow(picture, 2, y), x) & kTenBits;
      // Clamped before scaling, because AlphaTo2 can return more than 3 for values above its top
      // and the shift by 30 would lose the excess.
      const std::uint32_t alpha =
          AlphaTo2(std::min<std::uint32_t>(Load16(PictureRow(picture, 3, y), x), kTenBits), kTenBits);
      Store32(row, x, u | luma << 10 | v << 20 | alpha << 30);
    }
  }
}

// Y416 holds U, Y, V, A; the intermediate planes are Y, U, V, A.
constexpr int kY416Component[4] = {1, 0, 2, 3};

// Both sides hold full 16-bit samples, so this only reorders them: kY416Component gives, for each
// picture plane, the word within the pixel. PackY416 uses the same table in the other direction.
void UnpackY416(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    for (int x = 0; x < width; ++x)
      for (int plane = 0; plane < 4; ++plane)
        Store16(PictureRow(picture, plane, y), x, Load16(row, 4 * x + kY416Component[plane]));
  }
}

void PackY416(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    for (int x = 0; x < width; ++x)
      for (int plane = 0; plane < 4; ++plane)
        Store16(row, 4 * x + kY416Component[plane], Load16(PictureRow(picture, plane, y), x));
  }
}

// The intermediate bgra64le holds B, G, R, A.
template <bool RedLow>
void UnpackRgb10(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    std::uint8_t* out = PictureRow(picture, 0, y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t word = Load32(row, x);
      // Green sits in bits 10 to 19 either way; RedLow decides whether red or blue takes the low
      // bits.
      const std::uint32_t red = Ten(word, RedLow ? 0 : 20);
      const std::uint32_t blue = Ten(word, RedLow ? 20 : 0);
      Store16(out, 4 * x, Widen16(blue, 10));
      Store16(out, 4 * x + 1, Widen16(Ten(word, 10), 10));
      Store16(out, 4 * x + 2, Widen16(red, 10));
      Store16(out, 4 * x + 3, AlphaFrom2(word >> 30, 0xFFFF));
    }
  }
}

template <bool RedLow>
void PackRgb10(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = PictureRow(picture, 0, y);
    std::uint8_t* row = FrameRow(destination, 0, y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t blue = Narrow16(Load16(in, 4 * x), 10);
      const std::uint32_t green = Narrow16(Load16(in, 4 * x + 1), 10);
      const std::uint32_t red = Narrow16(Load16(in, 4 * x + 2), 10);
      const std::uint32_t alpha = AlphaTo2(Load16(in, 4 * x + 3), 0xFFFF);
      const std::uint32_t low = RedLow ? red : blue;
      const std::uint32_t high = RedLow ? blue : red;
      // The fields are joined without masks, which relies on Narrow16 and AlphaTo2 returning no
      // more than 10 and 2 bits.
      Store32(row, x, low | green << 10 | high << 20 | alpha << 30);
    }
  }
}

// b64a holds A, R, G, B big-endian; the intermediate bgra64le B, G, R, A.
constexpr int kB64aComponent[4] = {3, 2, 1, 0};

// The masks keep the result to 16 bits: 0x1234 becomes 0x3412.
std::uint32_t Swap16(std::uint32_t value) { return ((value & 0xFF) << 8) | ((value >> 8) & 0xFF); }

// Component c of the intermediate comes from word 3 - c of the pixel with its two bytes exchanged.
// The exchange is its own inverse, so PackB64a applies the same one on the way back.
void UnpackB64a(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    std::uint8_t* out = PictureRow(picture, 0, y);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) Store16(out, 4 * x + c, Swap16(Load16(row, 4 * x + kB64aComponent[c])));
  }
}

void PackB64a(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = PictureRow(picture, 0, y);
    std::uint8_t* row = FrameRow(destination, 0, y);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) Store16(row, 4 * x + kB64aComponent[c], Swap16(Load16(in, 4 * x + c)));
  }
}

// Order is a template argument, so each byte order yields a plain function that fits UnpackKernel.
// It gives the position of each component within the pixel's four bytes; samples have 8 bits on
// both sides and move unchanged.
template <const ByteOrder& Order>
void UnpackYuva8(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = FrameRow(source, 0, y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* pixel = row + 4 * x;
      PictureRow(picture, 0, y)[x] = pixel[Order.y];
      PictureRow(picture, 1, y)[x] = pixel[Order.u];
      PictureRow(picture, 2, y)[x] = pixel[Order.v];
      PictureRow(picture, 3, y)[x] = pixel[Order.a];
    }
  }
}

template <const ByteOrder& Order>
void PackYuva8(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = FrameRow(destination, 0, y);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = row + 4 * x;
      pixel[Order.y] = PictureRow(picture, 0, y)[x];
      pixel[Order.u] = PictureRow(picture, 1, y)[x];
      pixel[Order.v] = PictureRow(picture, 2, y)[x];
      pixel[Order.a] = PictureRow(picture, 3, y)[x];
    }
  }
}

namespace {

// Samples across and rows down plane k of a picture of format at width x height.
void PlaneSize(AVPixelFormat format, int plane, int width, int height, int& across, int& down) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  const bool chroma = plane == 1 || plane == 2;
  // Rounded up so that an odd size keeps its last chroma column: 5 samples at a shift of 1 give 3.
  // An alpha plane, number 3, has the full size.
  across = chroma ? -((-width) >> descriptor->log2_chroma_w) : width;
  down = chroma ? -((-height) >> descriptor->log2_chroma_h) : height;
}

}  // namespace

// Values above the depth's top code are clamped before widening, since their high bits would be
// shifted out of the word: at depth 11, 2048 is taken as 2047 and stored as 65535, where unclamped
// it would wrap to 32.
template <int Depth, AVPixelFormat Intermediate>
void UnpackLowBits(const UccFrame& source, const SwsPicture& picture, int width, int height) {
  const int planes = av_pix_fmt_count_planes(Intermediate);
  for (int plane = 0; plane < planes; ++plane) {
    int across = 0;
    int down = 0;
    PlaneSize(Intermediate, plane, width, height, across, down);
    for (int y = 0; y < down; ++y) {
      const std::uint8_t* in = FrameRow(source, plane, y);
      std::uint8_t* out = PictureRow(picture, plane, y);
      for (int x = 0; x < across; ++x)
        Store16(out, x, Widen16(std::min<std::uint32_t>(Load16(in, x), (1u << Depth) - 1), Depth));
    }
  }
}

// The result sits in the low Depth bits with zeros above: at depth 13, 65535 rounds to 8192 and is
// clamped to 8191. Only the samples of each plane are written, so stride padding keeps its
// contents.
template <int Depth, AVPixelFormat Intermediate>
void PackLowBits(const SwsPicture& picture, const UccFrame& destination, int width, int height) {
  const int planes = av_pix_fmt_count_planes(Intermediate);
  for (int plane = 0; plane < planes; ++plane) {
    int across = 0;
    int down = 0;
    PlaneSize(Intermediate, plane, width, height, across, down);
    for (int y = 0; y < down; ++y) {
      const std::uint8_t* in = PictureRow(picture, plane, y);
      std::uint8_t* out = FrameRow(destination, plane, y);
      for (int x = 0; x < across; ++x) Store16(out, x, Narrow16(Load16(in, x), Depth));
    }
  }
}

// The templates' bodies are in this file, so the variants whose addresses the route table takes
// must be instantiated here; a further variant needs its own line.
template void PackY2xx<10>(const SwsPicture&, const UccFrame&, int, int);
template void PackY2xx<12>(const SwsPicture&, const UccFrame&, int, int);
template void PackY2xx<16>(const SwsPicture&, const UccFrame&, int, int);
template void UnpackRgb10<true>(const UccFrame&, const SwsPicture&, int, int);
template void UnpackRgb10<false>(const UccFrame&, const SwsPicture&, int, int);
template void PackRgb10<true>(const SwsPicture&, const UccFrame&, int, int);
template void PackRgb10<false>(const SwsPicture&, const UccFrame&, int, int);
template void UnpackYuva8<kAyuvBytes>(const UccFrame&, const SwsPicture&, int, int);
template void UnpackYuva8<kVuyaBytes>(const UccFrame&, const SwsPicture&, int, int);
template void PackYuva8<kAyuvBytes>(const SwsPicture&, const UccFrame&, int, int);
template void PackYuva8<kVuyaBytes>(const SwsPicture&, const UccFrame&, int, int);

// Instantiates both directions at once, so a route made by LowBits finds its unpack and pack
// kernels as a pair. The list below has to cover the combinations of depth and format used in
// kRows.
#define VYRA_LOW_BITS(depth, format)                                                        \
  template void UnpackLowBits<depth, format>(const UccFrame&, const SwsPicture&, int, int); \
  template void PackLowBits<depth, format>(const SwsPicture&, const UccFrame&, int, int);
VYRA_LOW_BITS(11, AV_PIX_FMT_YUV420P16LE)
VYRA_LOW_BITS(13, AV_PIX_FMT_YUV420P16LE)
VYRA_LOW_BITS(15, AV_PIX_FMT_YUV420P16LE)
VYRA_LOW_BITS(11, AV_PIX_FMT_YUV422P16LE)
VYRA_LOW_BITS(13, AV_PIX_FMT_YUV422P16LE)
VYRA_LOW_BITS(15, AV_PIX_FMT_YUV422P16LE)
VYRA_LOW_BITS(11, AV_PIX_FMT_YUV444P16LE)
VYRA_LOW_BITS(13, AV_PIX_FMT_YUV444P16LE)
VYRA_LOW_BITS(15, AV_PIX_FMT_YUV444P16LE)
VYRA_LOW_BITS(11, AV_PIX_FMT_GRAY16LE)
VYRA_LOW_BITS(13, AV_PIX_FMT_GRAY16LE)
VYRA_LOW_BITS(15, AV_PIX_FMT_GRAY16LE)
#undef VYRA_LOW_BITS

}  // namespace platform::codecsdk
