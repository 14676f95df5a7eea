#pragma once
// The channel layout an ADTS header cannot state: an AudioSpecificConfig
// with channel configuration 0 describes its channels in a program config
// element, which ADTS frames must then carry in their raw data.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::codecsdk {

// The program config element of the configuration as the first element of
// a raw data block (its 3-bit element id, the element, whole bytes); empty
// when the configuration has a channel configuration or cannot be read.
std::vector<std::uint8_t> AdtsProgramConfig(const std::uint8_t* config, std::size_t size);

}  // namespace platform::codecsdk
