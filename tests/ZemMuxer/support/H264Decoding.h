#pragma once
// libavcodec's H.264 decoder in the test: a checksum of every picture it
// gives for a series of units, in byte-stream form (no extradata) or with
// 4-byte lengths (extradata = an avcC payload).

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> DecodedPictureChecksums(const std::vector<std::vector<std::uint8_t>>& units,
                                                 const std::vector<std::uint8_t>& extradata);
