/*
 * Feeds one Annex B sample to a reference collector of the matching codec and asks whether its
 * pictures went unreferenced.
 */
#include "RovaReader/mp4/DisposablePicture.h"

#include "platform/codecsdk/engine/UnreferencedPictures.h"

namespace {

using platform::codecsdk::PictureReferences;

// The collector is taken by value, so AddAnnexB fills this call's own copy and nothing carries
// over between samples.
bool IsUnreferenced(std::span<const std::uint8_t> sample, PictureReferences references) {
  references.AddAnnexB(sample);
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
  return platform::codecsdk::HevcHighestTemporalId(configuration);
}
