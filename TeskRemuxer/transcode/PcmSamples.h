#pragma once
// Reading and writing one PCM sample as a value in -1 .. 1, by its size in
// bytes: 1 unsigned 8-bit, 2 signed 16-bit, 3 signed 24-bit (low byte
// first), 4 32-bit float. Writing rounds and limits to the sample's range;
// it is the exact inverse of reading, so a sample that is only passed
// through a mix or a level of 0 dB keeps its value.

#include <cstdint>

// False for a sample size none of the four.
bool IsMixablePcmSampleSize(std::uint32_t bytes);

double ReadPcmSample(const std::uint8_t* sample, std::uint32_t bytes);
void WritePcmSample(std::uint8_t* sample, std::uint32_t bytes, double value);
