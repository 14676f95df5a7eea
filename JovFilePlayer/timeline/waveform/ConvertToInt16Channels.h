#pragma once
// Interleaved PCM as the reader engine delivers it (8-bit unsigned, 16- and
// 24-bit signed, 32-bit float) split into one list of signed 16-bit values
// per channel, `samples` long. Other widths give silence. The lists are the
// caller's, so that their storage serves call after call.

#include <cstddef>
#include <cstdint>
#include <vector>

void ConvertToInt16Channels(const std::uint8_t* pcm, std::size_t samples, std::uint32_t channels,
                            std::uint32_t bitsPerSample, std::vector<std::vector<std::int16_t>>& out);
