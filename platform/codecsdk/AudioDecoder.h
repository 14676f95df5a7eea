#pragma once
// The codec SDK's AAC and MPEG audio decoders: a buffer stream whose copy()
// takes one compressed frame from the bytes it is given (an ADTS or MPEG
// audio frame by its header, the whole bytes otherwise) and decodes it into
// the output record set before (records/AudioDecoderRecords.h), as
// interleaved PCM of the sample width asked for (16-bit unless set). Backed
// by libavcodec. A stream serves one thread at a time.

#include <cstdint>

#include "platform/codecsdk/records/AudioDecoderRecords.h"
#include "platform/codecsdk/records/BufferStream.h"

namespace platform::codecsdk {

// Null when the decoder cannot be made.
BufferStream* createDecoderAAC(std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3);
BufferStream* createDecoderMpegAudio(std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3);

// Releases a stream the done() callback has ended.
void freeAudioDecoder(BufferStream* stream);

}  // namespace platform::codecsdk
