#pragma once
// Which audio frames begin in a payload of private stream 1: the count and
// the first one's position that the sub-stream header announces, and where
// the next frame begins relative to the next payload.

#include <cstdint>

namespace UMC {

struct FrameStarts {
  std::uint32_t count = 0;
  // Position of the first frame that begins in the payload (with count > 0).
  std::uint32_t first = 0;
  // Position of the next frame start, counted from the next payload's start.
  std::uint32_t next = 0;
};

// LPCM travels in frames of 320 bytes (1/600 s of 48 kHz 16-bit stereo).
constexpr std::uint32_t kLpcmFrameBytes = 320;

// pointer: where the first frame begins, counted from the payload's start.
FrameStarts LpcmFrameStarts(std::uint32_t pointer, std::uint32_t payload);

// AC-3 frames, stepped by the frame size of each sync frame's header; a
// step that misses a sync word searches on for the next one. data holds
// the payload and up to available bytes in all, so a header that begins
// near the payload's end can be read.
FrameStarts Ac3FrameStarts(std::uint32_t pointer, const std::uint8_t* data, std::uint32_t payload,
                           std::uint32_t available);

// The bytes of the AC-3 sync frame whose header begins at frame (5 bytes
// readable); 0 for a reserved code.
std::uint32_t Ac3FrameBytes(const std::uint8_t* frame);

}  // namespace UMC
