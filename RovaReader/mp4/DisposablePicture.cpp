#include "RovaReader/mp4/DisposablePicture.h"

#include <algorithm>

#include "common/NalUnits.h"

namespace {

constexpr std::uint8_t kNalTypeMask = 0x1F;
constexpr std::uint8_t kRefIdcMask = 0x60;
// Coded slices: non-IDR (1), data partitions (2 to 4), IDR (5).
constexpr std::uint8_t kFirstSliceType = 1;
constexpr std::uint8_t kLastSliceType = 5;

// HEVC: coded slices are types 0 to 31; the sub-layer non-reference ones are
// the even types up to 14. Type 33 is the sequence parameter set.
constexpr std::uint8_t kHevcLastSliceType = 31;
constexpr std::uint8_t kHevcLastSubLayerNonReference = 14;
constexpr std::uint8_t kHevcSequenceParameterSet = 33;

std::uint8_t HevcType(std::uint8_t header) { return static_cast<std::uint8_t>((header >> 1) & 0x3F); }

// sps_max_sub_layers_minus1 sits in the first byte after the unit header,
// which emulation prevention never touches.
int SubLayersMinus1(std::span<const std::uint8_t> unit) { return unit.size() > 2 ? (unit[2] >> 1) & 0x07 : -1; }

// An "hvcC" record: its version byte is 1, numTemporalLayers sits in byte
// 21 and the arrays of parameter-set units follow byte 22.
constexpr std::size_t kHvccArrays = 22;

int HighestTemporalIdOfHvcc(std::span<const std::uint8_t> record) {
  const int layers = (record[21] >> 3) & 0x07;
  if (layers > 0) return layers - 1;
  int highest = -1;
  std::size_t at = kHvccArrays + 1;
  for (int array = 0; array < record[kHvccArrays]; ++array) {
    if (at + 3 > record.size()) return highest;
    const bool sequence = (record[at] & 0x3F) == kHevcSequenceParameterSet;
    std::size_t units = std::size_t{record[at + 1]} << 8 | record[at + 2];
    at += 3;
    for (; units > 0; --units) {
      if (at + 2 > record.size()) return highest;
      const std::size_t length = std::size_t{record[at]} << 8 | record[at + 1];
      at += 2;
      if (length > record.size() - at) return highest;
      if (sequence) highest = std::max(highest, SubLayersMinus1(record.subspan(at, length)));
      at += length;
    }
  }
  return highest;
}

}  // namespace

bool IsDisposableH264Sample(std::span<const std::uint8_t> sample) {
  bool sliceSeen = false;
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(sample, from, unit); from = unit.next) {
    if (unit.length == 0) continue;
    const std::uint8_t header = sample[unit.start];
    const std::uint8_t type = header & kNalTypeMask;
    if (type < kFirstSliceType || type > kLastSliceType) continue;
    if (header & kRefIdcMask) return false;
    sliceSeen = true;
  }
  return sliceSeen;
}

bool IsDisposableHevcSample(std::span<const std::uint8_t> sample, int highestTemporalId) {
  bool sliceSeen = false;
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(sample, from, unit); from = unit.next) {
    if (unit.length < 2) continue;
    const std::uint8_t type = HevcType(sample[unit.start]);
    if (type > kHevcLastSliceType) continue;
    const int temporalId = (sample[unit.start + 1] & 0x07) - 1;
    if (type > kHevcLastSubLayerNonReference || type % 2 != 0 || temporalId != highestTemporalId) return false;
    sliceSeen = true;
  }
  return sliceSeen;
}

int HevcHighestTemporalId(std::span<const std::uint8_t> configuration) {
  if (configuration.size() > kHvccArrays && configuration[0] == 1) return HighestTemporalIdOfHvcc(configuration);
  int highest = -1;
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(configuration, from, unit); from = unit.next) {
    if (unit.length > 0 && HevcType(configuration[unit.start]) == kHevcSequenceParameterSet)
      highest = std::max(highest, SubLayersMinus1(configuration.subspan(unit.start, unit.length)));
  }
  return highest;
}
