#pragma once
// The picture type of an H.264 access unit in Annex B form, from its first
// slice: 1 I (an IDR picture or an I or SI slice), 2 P (P or SP), 3 B,
// 0 when no slice tells.

#include <cstdint>
#include <span>

namespace UMC {

std::int32_t ClassifyH264Frame(std::span<const std::uint8_t> accessUnit);

}  // namespace UMC
