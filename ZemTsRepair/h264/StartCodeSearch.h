#pragma once
// Finds the three bytes 00 00 01 that begin an Annex B start code (and a
// PES header).

#include <cstddef>
#include <cstdint>

namespace UMC {

// The index of the first 00 00 01 whose three bytes all lie in
// [from, end); end when there is none.
std::size_t FindStartCodePrefix(const std::uint8_t* bytes, std::size_t from, std::size_t end);

}  // namespace UMC
