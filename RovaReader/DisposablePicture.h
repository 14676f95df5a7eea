#pragma once
// Whether a compressed picture can be left undecoded when it is not the one
// wanted: no other picture refers to it. Stateless; any thread.

#include <cstdint>
#include <span>

// An H.264 sample in Annex B form whose slices all have nal_ref_idc 0.
// A sample without slices is not disposable.
bool IsDisposableH264Sample(std::span<const std::uint8_t> sample);
