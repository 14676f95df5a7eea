#pragma once
// The LPCM sub-stream header of private stream 1 and the byte order of its
// samples. A program stream puts the sub-stream id in front of the six
// bytes written here; a transport stream, whose PID already tells the
// streams apart, carries the six bytes alone.

#include <cstdint>

#include "ZemMuxer/mpeg2ps/AudioFrameStarts.h"

namespace UMC {

constexpr std::uint32_t kLpcmFieldsSize = 6;

// Frame count, first access unit pointer, frame number and the format:
// 16-bit, 48 kHz, stereo, the only one the stream is made with.
void WriteLpcmFields(const FrameStarts& frames, std::uint8_t frameNumber, std::uint8_t* out);

// The frame number of the next payload, counted modulo 20.
std::uint8_t NextLpcmFrameNumber(std::uint8_t frameNumber, const FrameStarts& frames);

// Little-endian 16-bit samples become the big-endian ones of the stream; an
// odd last byte is copied as it is.
void CopyLpcmSwapped(const std::uint8_t* from, std::uint32_t size, std::uint8_t* to);

}  // namespace UMC
