/*
 * Computes where the planes of an uncompressed frame lie in one buffer: strides, offsets, plane
 * sizes and the total. The catalogue's facts about a fourCC choose the formulas, LayOut applies
 * them in 64-bit arithmetic, and Narrow accepts the result only if every value fits the
 * descriptor's 32-bit fields. Cropping combines the two other calculations: pixel offsets move the
 * plane starts, and a fresh layout supplies the smaller plane sizes. The int functions answer 0
 * for success and 1 for any refusal.
 */
#include "common/codecsdk/UccFrameLayout.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/codecsdk/formats/FourccCatalogue.h"

using platform::codecsdk::Arrangement;
using platform::codecsdk::ChromaKind;
using platform::codecsdk::FindFourcc;
using platform::codecsdk::FourccFacts;
using platform::codecsdk::MakeFourCC;
using platform::codecsdk::UccFrameDescriptor;

namespace {

constexpr UINT kV210 = MakeFourCC('v', '2', '1', '0');
// v210 rows are whole blocks of 48 pixels in 128 bytes; inside a block,
// groups of 6 pixels take 16 bytes.
constexpr std::int64_t kV210GroupPixels = 48;
constexpr std::int64_t kV210GroupBytes = 128;
constexpr std::int64_t kV210WordsPixels = 6;
constexpr std::int64_t kV210WordsBytes = 16;
constexpr std::int64_t kY41PGroupPixels = 8;
constexpr std::int64_t kY41PGroupBytes = 12;
constexpr std::int64_t kImcRowBoundary = 16;

// Rows of the picture per row of a chroma plane.
std::int64_t ChromaRowsPerRow(ChromaKind kind) {
  switch (kind) {
    case ChromaKind::Half420:
    case ChromaKind::Quarter410Half:
      return 2;
    case ChromaKind::Quarter410:
      return 4;
    // Kinds that keep a chroma row for every picture row, and formats with no chroma at all.
    default:
      return 1;
  }
}

// Pixels of the picture per sample of a chroma plane.
std::int64_t ChromaPixelsPerSample(ChromaKind kind) {
  switch (kind) {
    case ChromaKind::LumaOnly:
    case ChromaKind::Full:
      return 1;
    case ChromaKind::Half420:
    case ChromaKind::Half422:
      return 2;
    // Covers both 4:1:0 kinds and 2:1:1, among others.
    default:
      return 4;
  }
}

// Pixels of the picture per sample of the luma plane: 2:1:1 halves luma too.
std::int64_t LumaPixelsPerSample(ChromaKind kind) { return kind == ChromaKind::Quarter211 ? 2 : 1; }

// The height must divide by this, so that chroma planes have whole rows: 1081 rows are refused for
// 4:2:0.
std::int64_t HeightMultiple(ChromaKind kind) {
  return kind == ChromaKind::Half420 || kind == ChromaKind::Quarter410Half ? 2 : ChromaRowsPerRow(kind);
}

// v210 takes any even width, because PackedRowBytes pads the row to whole blocks.
UINT WidthMultiple(const FourccFacts& facts) { return facts.fourCC == kV210 ? 2 : facts.widthAlignment; }

// The bytes of a packed row of width pixels.
std::int64_t PackedRowBytes(const FourccFacts& facts, std::int64_t width) {
  // A width of 1280 needs 27 blocks, which makes 3456 bytes.
  if (facts.fourCC == kV210) return (width + kV210GroupPixels - 1) / kV210GroupPixels * kV210GroupBytes;
  // Multiplied before dividing, so that 12 bits per pixel come out right: 8 pixels give 12 bytes.
  return width * facts.bitsPerPixel / 8;
}

// The bytes from the start of a packed row to pixel x.
std::int64_t PackedColumnBytes(const FourccFacts& facts, std::int64_t x) {
  // Rounds down to the start of a group: x = 12 and x = 14 both give 32.
  if (facts.fourCC == kV210) return x / kV210WordsPixels * kV210WordsBytes;
  // Y41P and Y411 pack 8 pixels into 12 bytes.
  if (facts.bitsPerPixel % 8 != 0) return x / kY41PGroupPixels * kY41PGroupBytes;
  return x * (facts.bitsPerPixel / 8);
}

std::int64_t RoundUpToImcBoundary(std::int64_t rows) {
  // 1080 becomes 1088, and 1088 stays as it is.
  return (rows + kImcRowBoundary - 1) / kImcRowBoundary * kImcRowBoundary;
}

bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// The descriptor in 64-bit arithmetic, narrowed once everything is known.
struct Layout {
  std::int64_t stride[4] = {};
  std::int64_t offset[4] = {};
  std::int64_t planeHeight[4] = {};
  std::int64_t planeWidth[4] = {};
  std::int64_t size = 0;
};

// A null array or a zero entry means the stride is not given. Negative strides are taken as they
// are, which is why sizes are computed from absolute values.
std::int64_t Given(const INT* strides, int plane, std::int64_t fallback) {
  return strides && strides[plane] != 0 ? strides[plane] : fallback;
}

// Works in two stages: the switch sets strides and plane sizes, then the offsets and the total
// follow from them. Packed formats have a single plane at offset 0 and return early.
Layout LayOut(const FourccFacts& facts, std::int64_t w, std::int64_t h, const INT* strides) {
  Layout l;
  const ChromaKind kind = facts.chroma;
  const std::int64_t rows = ChromaRowsPerRow(kind);
  const std::int64_t pixels = ChromaPixelsPerSample(kind);
  l.planeHeight[0] = h;
  l.planeWidth[0] = w;
  switch (facts.arrangement) {
    case Arrangement::Packed:
      l.stride[0] = Given(strides, 0, PackedRowBytes(facts, w));
      l.size = h * std::llabs(l.stride[0]);
      return l;
    case Arrangement::SemiPlanar:
      l.stride[0] = Given(strides, 0, w * facts.sampleBytes);
      // Derived from the luma stride in use, so padding given for luma carries over. For 4:2:0
      // both strides are equal, as two interleaved chroma samples cover two pixels.
      l.stride[1] = Given(strides, 1, 2 * l.stride[0] / pixels);
      l.planeHeight[1] = h / rows;
      l.planeWidth[1] = 2 * w / pixels;
      break;
    case Arrangement::Planar: {
      const std::int64_t luma = LumaPixelsPerSample(kind);
      l.stride[0] = Given(strides, 0, w * facts.sampleBytes / luma);
      for (int k = 1; k < 3; ++k) {
        // pixels / luma is the ratio of luma to chroma samples in a row. For 2:1:1 with one-byte
        // samples, a width of 720 gives strides of 360 and 180.
        l.stride[k] = Given(strides, k, l.stride[0] / (pixels / luma));
        l.planeHeight[k] = h / rows;
        l.planeWidth[k] = w / pixels;
      }
      if (facts.alpha) {
        l.stride[3] = Given(strides, 3, l.stride[0]);
        l.planeHeight[3] = h;
        l.planeWidth[3] = w;
      }
      break;
    }
    case Arrangement::RowAlignedImc:
    case Arrangement::SideBySideImc:
      l.stride[0] = Given(strides, 0, w);
      for (int k = 1; k < 3; ++k) {
        // Chroma rows hold half the samples but keep the full luma stride.
        l.stride[k] = Given(strides, k, l.stride[0]);
        l.planeHeight[k] = h / 2;
        l.planeWidth[k] = w / 2;
      }
      break;
  }

  if (facts.arrangement == Arrangement::RowAlignedImc) {
    // Each chroma plane starts at a row that is a multiple of 16. For 1080 rows with stride 1920,
    // the planes start at rows 1088 and 1632, and the size is 1920 * (1632 + 540) = 4170240.
    const std::int64_t first = RoundUpToImcBoundary(h);
    const std::int64_t second = RoundUpToImcBoundary(first + h / 2);
    l.offset[1] = l.stride[0] * first;
    l.offset[2] = l.stride[0] * second;
    l.size = std::llabs(l.stride[0]) * (second + h / 2);
    return l;
  }
  if (facts.arrangement == Arrangement::SideBySideImc) {
    // Both chroma planes share the same rows, the second starting half a stride in. At 1920x1080
    // the offsets are 2073600 and 2074560, and the size is 3110400.
    l.offset[1] = h * l.stride[0];
    l.offset[2] = l.offset[1] + l.stride[1] / 2;
    l.size = h * std::llabs(l.stride[0]) * 3 / 2;
    return l;
  }

  const int planes = facts.PlaneCount();
  std::int64_t chromaBytes = 0;
  std::int64_t alphaBytes = 0;
  for (int k = 1; k < planes; ++k) {
    // Planes follow each other without gaps. For planar 4:2:0 at 1920x1080 with one-byte samples,
    // they start at 0, 2073600 and 2592000. A negative stride makes the following offsets
    // negative.
    l.offset[k] = l.offset[k - 1] + l.planeHeight[k - 1] * l.stride[k - 1];
    (k == 3 ? alphaBytes : chromaBytes) += std::llabs(l.stride[k]);
  }
  // chromaBytes holds the chroma strides added together, so it is scaled by the chroma rows, h /
  // rows; alpha has the full height.
  l.size = h * std::llabs(l.stride[0]) + h * chromaBytes / rows + h * alphaBytes;
  return l;
}

// May have filled part of d when it answers false, so callers must pass a descriptor they can
// discard.
[[nodiscard]] bool Narrow(const Layout& l, UccFrameDescriptor& d) {
  for (int k = 0; k < 4; ++k) {
    if (!FitsInt32(l.stride[k]) || !FitsInt32(l.offset[k]) || !FitsInt32(l.planeHeight[k]) ||
        !FitsInt32(l.planeWidth[k]))
      return false;
    d.stride[k] = static_cast<std::int32_t>(l.stride[k]);
    d.offset[k] = static_cast<std::int32_t>(l.offset[k]);
    d.planeHeight[k] = static_cast<std::int32_t>(l.planeHeight[k]);
    d.planeWidth[k] = static_cast<std::int32_t>(l.planeWidth[k]);
  }
  if (!FitsInt32(l.size)) return false;
  d.size = static_cast<std::int32_t>(l.size);
  return true;
}

bool FitsUint32(std::uint64_t value) { return value <= std::numeric_limits<UINT>::max(); }

}  // namespace

int CheckUccFrameSize(UINT width, UINT height, UINT fourCC) {
  if (width == 0 || height == 0) return 1;
  const FourccFacts* facts = FindFourcc(fourCC);
  if (!facts) return 1;
  if (height % HeightMultiple(facts->chroma) != 0) return 1;
  return width % WidthMultiple(*facts) == 0 ? 0 : 1;
}

int FillUccFrameDescriptor(UccFrameDescriptor* descriptor, UINT width, UINT height, UINT fourCC, const INT* strides) {
  if (!descriptor) return 1;
  *descriptor = {};
  if (CheckUccFrameSize(width, height, fourCC) != 0) return 1;
  // The size check has already found this fourCC, so the lookup cannot give null here.
  const FourccFacts& facts = *FindFourcc(fourCC);
  if (!FitsInt32(width) || !FitsInt32(height)) return 1;

  // Built aside and copied at the end, so a refused call leaves the caller's descriptor cleared
  // instead of half filled.
  UccFrameDescriptor filled{};
  filled.width = static_cast<std::int32_t>(width);
  filled.height = static_cast<std::int32_t>(height);
  filled.fourCC = fourCC;
  filled.planeCount = facts.PlaneCount();
  if (!Narrow(LayOut(facts, width, height, strides), filled)) return 1;
  *descriptor = filled;
  return 0;
}

// Gives the byte distance from each plane's own start to pixel (x, y); the plane offsets of the
// descriptor are not included. Strides are required and used as given, without the fallbacks of
// LayOut.
int GetUccPlaneOffsets(INT offsets[4], UINT x, UINT y, UINT fourCC, const INT* strides) {
  if (!offsets || !strides) return 1;
  const FourccFacts* facts = FindFourcc(fourCC);
  if (!facts) return 1;
  // Borrows the frame size check to test the position's alignment. The added amounts keep x = 0
  // and y = 0 from being refused as an empty size, and 4 divides by every height multiple: for
  // 4:2:0, y = 0 passes as 4 and y = 1 fails as 5. The sums are 64-bit so that they cannot wrap.
  const std::uint64_t probeWidth = std::uint64_t{x} + facts->widthAlignment;
  const std::uint64_t probeHeight = std::uint64_t{y} + 4;
  if (!FitsUint32(probeWidth) || !FitsUint32(probeHeight) ||
      CheckUccFrameSize(static_cast<UINT>(probeWidth), static_cast<UINT>(probeHeight), fourCC) != 0)
    return 1;

  const ChromaKind kind = facts->chroma;
  const std::int64_t rows = ChromaRowsPerRow(kind);
  const std::int64_t pixels = ChromaPixelsPerSample(kind);
  std::int64_t result[4] = {};
  switch (facts->arrangement) {
    case Arrangement::Packed:
      result[0] = std::int64_t{y} * strides[0] + PackedColumnBytes(*facts, x);
      break;
    case Arrangement::SemiPlanar:
      result[0] = std::int64_t{y} * strides[0] + std::int64_t{x} * facts->sampleBytes;
      // For 4:2:0 with one-byte samples, pixel (10, 6) lies in chroma row 3 at byte 10.
      result[1] = y / rows * std::int64_t{strides[1]} + 2 * std::int64_t{x} * facts->sampleBytes / pixels;
      break;
    case Arrangement::Planar:
    case Arrangement::RowAlignedImc:
    case Arrangement::SideBySideImc:
      result[0] = std::int64_t{y} * strides[0] + x / LumaPixelsPerSample(kind) * facts->sampleBytes;
      // The half-stride shift of a side-by-side second plane is part of its descriptor offset, so
      // it must not be added here.
      for (int k = 1; k < 3; ++k) result[k] = y / rows * std::int64_t{strides[k]} + x / pixels * facts->sampleBytes;
      if (facts->PlaneCount() == 4) result[3] = std::int64_t{y} * strides[3] + std::int64_t{x} * facts->sampleBytes;
      break;
  }
  // All four values are checked before the first is stored, so a failure leaves offsets untouched.
  for (const std::int64_t value : result)
    if (!FitsInt32(value)) return 1;
  for (int k = 0; k < 4; ++k) offsets[k] = static_cast<INT>(result[k]);
  return 0;
}

// Crops in place without touching pixels: offsets and plane sizes change, while the strides and
// size still describe the whole buffer.
int CropUccFrameDescriptor(UccFrameDescriptor* descriptor, UINT left, UINT top, UINT right, UINT bottom) {
  if (!descriptor) return 1;
  const FourccFacts* facts = FindFourcc(descriptor->fourCC);
  if (!facts) return 1;
  const auto width = static_cast<UINT>(descriptor->width);
  const auto height = static_cast<UINT>(descriptor->height);
  const std::uint64_t across = std::uint64_t{left} + right;
  const std::uint64_t down = std::uint64_t{top} + bottom;
  // At least one pixel must remain each way. The 64-bit sums keep large margins from wrapping
  // around to small ones.
  if (across >= width || down >= height) return 1;
  INT corner[4];
  if (GetUccPlaneOffsets(corner, left, top, descriptor->fourCC, descriptor->stride) != 0) return 1;
  const auto keptWidth = static_cast<UINT>(width - across);
  const auto keptHeight = static_cast<UINT>(height - down);
  if (CheckUccFrameSize(keptWidth, keptHeight, descriptor->fourCC) != 0) return 1;
  // The cropped row must begin at a whole block: left = 48 moves it by 128 bytes, while left = 6
  // is refused although it starts a 16-byte group.
  if (descriptor->fourCC == kV210 && left % kV210GroupPixels != 0) return 1;

  UccFrameDescriptor kept;
  // Only the plane sizes and dimensions of this layout are used; its offsets assume a frame that
  // starts at 0.
  if (FillUccFrameDescriptor(&kept, keptWidth, keptHeight, descriptor->fourCC, descriptor->stride) != 0) return 1;
  UccFrameDescriptor cropped = *descriptor;
  for (int k = 0; k < 4; ++k) {
    // With strides 1920 and 960 in planar 4:2:0 and one-byte samples, left 16 and top 8 move the
    // luma start by 15376 bytes and each chroma start by 3848.
    const std::int64_t moved = std::int64_t{descriptor->offset[k]} + corner[k];
    if (!FitsInt32(moved)) return 1;
    cropped.offset[k] = static_cast<std::int32_t>(moved);
    cropped.planeHeight[k] = kept.planeHeight[k];
    cropped.planeWidth[k] = kept.planeWidth[k];
  }
  cropped.width = kept.width;
  cropped.height = kept.height;
  *descriptor = cropped;
  return 0;
}
