/*
 * Finds a picture's type by walking the NAL units of an access unit until one slice tells it. An
 * IDR slice settles it by its unit type alone; for other slices ClassifySlice reads the start of
 * the slice header and FromSliceType maps the value. No state is kept between calls.
 */
#include "ZemMuxer/utilities/H264FrameType.h"

#include <algorithm>
#include <vector>

#include "common/media/BitReader.h"
#include "common/media/MediaData.h"
#include "common/media/NalUnits.h"

namespace UMC {

namespace {

constexpr std::uint8_t kNonIdrSlice = 1;
constexpr std::uint8_t kIdrSlice = 5;
// first_mb_in_slice and slice_type lie within these bytes after the NAL
// header, even for the largest pictures.
constexpr std::size_t kSliceHeaderPrefix = 16;

// Values 5 to 9 repeat 0 to 4 and add that all slices of the picture share the type, so 0 and 5
// are both P.
std::int32_t FromSliceType(std::uint32_t sliceType) {
  switch (sliceType) {
    case 0:
    case 3:
    case 5:
    case 8:
      return P_PICTURE;
    case 1:
    case 6:
      return B_PICTURE;
    case 2:
    case 4:
    case 7:
    case 9:
      return I_PICTURE;
    default:
      return NONE_PICTURE;
  }
}

// Needs a unit of at least one byte. Escape bytes are removed first, as they would shift the bits.
// A payload byte 0x9A reads as 1 (value 0), then 00110 (value 5), so P.
std::int32_t ClassifySlice(std::span<const std::uint8_t> unit) {
  const std::span<const std::uint8_t> header = unit.subspan(1, std::min(unit.size() - 1, kSliceHeaderPrefix));
  const std::vector<std::uint8_t> payload = UnescapeNalUnit(header);
  BitReader reader(payload, 0);
  reader.UnsignedExpGolomb();  // first_mb_in_slice
  const std::uint32_t sliceType = reader.UnsignedExpGolomb();
  return reader.Ok() ? FromSliceType(sliceType) : NONE_PICTURE;
}

}  // namespace

std::int32_t ClassifyH264Frame(std::span<const std::uint8_t> accessUnit) {
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(accessUnit, from, unit); from = unit.next) {
    if (unit.length == 0) continue;
    const std::span<const std::uint8_t> bytes = accessUnit.subspan(unit.start, unit.length);
    const std::uint8_t type = bytes[0] & 0x1F;
    std::int32_t frameType = NONE_PICTURE;
    if (type == kIdrSlice) {
      frameType = I_PICTURE;
    } else if (type == kNonIdrSlice && bytes.size() > 1) {
      frameType = ClassifySlice(bytes);
    }
    // A slice that is cut short or has an unknown type does not end the search; the next unit is
    // tried.
    if (frameType != NONE_PICTURE) return frameType;
  }
  return NONE_PICTURE;
}

}  // namespace UMC
