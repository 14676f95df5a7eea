#pragma once
// A decoded audio frame into the interleaved little-endian PCM an import
// audio stream delivers (16 or 24 bits a sample), rounded and clipped the
// way ffmpeg's own conversion does.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cstdint>

namespace platform::codecsdk {

// Whether frames of this sample format (planar or packed) are converted.
bool IsImportSampleFormat(AVSampleFormat format);

// Writes the frame's sample frames first to first + count - 1, count x
// channels samples of bytesPerSample bytes, to out; the frame has `channels`
// channels in one of the formats above.
void InterleaveImportSamples(const AVFrame& frame, int first, int count, int channels, int bytesPerSample,
                             std::uint8_t* out);

}  // namespace platform::codecsdk
