#pragma once
// Whether a compressed picture can be left undecoded when it is not the one
// wanted: no other picture refers to it. Stateless; any thread.

#include <cstdint>
#include <span>

// An H.264 sample in Annex B form whose slices all have nal_ref_idc 0.
// A sample without slices is not disposable.
bool IsDisposableH264Sample(std::span<const std::uint8_t> sample);

// An HEVC sample in Annex B form whose slices are all sub-layer
// non-reference pictures of the stream's highest sub-layer: a lower
// sub-layer's such picture may still be referenced from above.
bool IsDisposableHevcSample(std::span<const std::uint8_t> sample, int highestTemporalId);

// The highest TemporalId of an HEVC stream from its decoder configuration
// (an "hvcC" record or Annex B parameter sets); -1 when it does not say.
int HevcHighestTemporalId(std::span<const std::uint8_t> configuration);
