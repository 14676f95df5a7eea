/*
 * Walks the NAL units of one Annex B sample and looks only at the header byte of each slice. The
 * first slice that other pictures may refer to ends the walk with false.
 */
#include "RovaReader/DisposablePicture.h"

#include "common/NalUnits.h"

namespace {

constexpr std::uint8_t kNalTypeMask = 0x1F;
constexpr std::uint8_t kRefIdcMask = 0x60;
// Coded slices: non-IDR (1), data partitions (2 to 4), IDR (5).
constexpr std::uint8_t kFirstSliceType = 1;
constexpr std::uint8_t kLastSliceType = 5;

}  // namespace

bool IsDisposableH264Sample(std::span<const std::uint8_t> sample) {
  bool sliceSeen = false;
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(sample, from, unit); from = unit.next) {
    if (unit.length == 0) continue;
    const std::uint8_t header = sample[unit.start];
    const std::uint8_t type = header & kNalTypeMask;
    if (type < kFirstSliceType || type > kLastSliceType) continue;
    // Header 0x41 leaves 0x40 here, so the sample is needed; 0x01 leaves 0 and the walk goes on.
    if (header & kRefIdcMask) return false;
    sliceSeen = true;
  }
  return sliceSeen;
}
