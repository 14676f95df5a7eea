#include "RovaReader/mp4/DisposablePicture.h"

#include <algorithm>

#include "common/NalUnits.h"
#include "platform/codecsdk/UnreferencedPictures.h"

namespace {

using platform::codecsdk::PictureReferences;

bool IsUnreferenced(std::span<const std::uint8_t> sample, PictureReferences references) {
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(sample, from, unit); from = unit.next)
    references.Add(sample.subspan(unit.start, unit.length));
  return references.Unreferenced();
}

}  // namespace

bool IsDisposableH264Sample(std::span<const std::uint8_t> sample) {
  return IsUnreferenced(sample, PictureReferences::H264());
}

bool IsDisposableHevcSample(std::span<const std::uint8_t> sample, int highestTemporalId) {
  return IsUnreferenced(sample, PictureReferences::Hevc(highestTemporalId));
}

int HevcHighestTemporalId(std::span<const std::uint8_t> configuration) {
  if (platform::codecsdk::IsHvccRecord(configuration))
    return platform::codecsdk::HevcHighestTemporalIdOfRecord(configuration);
  int highest = -1;
  NalUnitSpan unit;
  for (std::size_t from = 0; FindNextNalUnit(configuration, from, unit); from = unit.next)
    highest =
        std::max(highest, platform::codecsdk::HevcSubLayersMinus1(configuration.subspan(unit.start, unit.length)));
  return highest;
}
