#pragma once
// The codec SDK's MPEG-2, H.264 and HEVC video decoders: a buffer stream
// that takes the compressed bytes of a stream through copy() and answers
// the commands of records/VideoDecoderRecords.h through auxInfo(). Pictures
// come out one at a time, each held until the next decode step, with their
// presentation time in the 27 MHz ticks given with the bytes they started
// in. Backed by libavcodec and its stream parsers (engine/VideoDecoderStream.h).
// A stream serves one thread at a time.

#include <cstdint>

#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/VideoDecoderRecords.h"

namespace platform::codecsdk {

// Null when the decoder cannot be made. The callbacks (may be null) must
// outlive the stream; libavcodec's messages reach them.
BufferStream* createDecoderMPEG(const McCallbacks* callbacks, std::int32_t reserved1, std::int32_t reserved2);
BufferStream* createDecoderAVC(const McCallbacks* callbacks, std::int32_t reserved1, std::int32_t reserved2);
BufferStream* createDecoderHEVC(const McCallbacks* callbacks, std::int32_t reserved1, std::int32_t reserved2);

// Releases a stream the done() callback has ended.
void freeDecoder(BufferStream* stream);

}  // namespace platform::codecsdk
