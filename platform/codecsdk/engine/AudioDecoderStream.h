#pragma once
// The audio decoder behind AudioDecoder.h: libavcodec's decoder for one
// codec behind a buffer stream, its samples converted to the PCM width the
// caller asks for as libswresample converts them.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/codecsdk/records/BufferStream.h"

namespace platform::codecsdk {

// Null when the decoder cannot be made.
BufferStream* NewAudioDecoderStream(AVCodecID codec);
// Releases a stream NewAudioDecoderStream made.
void FreeAudioDecoderStream(BufferStream* stream);

}  // namespace platform::codecsdk
