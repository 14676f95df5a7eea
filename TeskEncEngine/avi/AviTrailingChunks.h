#pragma once
// The system's own chunks behind 'idx1': 'PrmA' (the pixel aspect ratio in
// a 'PARF' record, big-endian) and 'CtsI' (the field order), as complete
// chunk images.

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> MakePrmAChunk(std::uint32_t numerator, std::uint32_t denominator);
// fieldOrder 0 top first, 1 bottom first, 2 progressive; any other value is written as 0.
std::vector<std::uint8_t> MakeCtsIChunk(int fieldOrder);
