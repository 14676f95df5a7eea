#pragma once
// The video decoder behind VideoDecoder.h: libavcodec's decoder and stream
// parser for one codec behind a buffer stream (units marked whole go past the
// parser), each picture leaving through the colour converter into the frame
// the caller names.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

// The threads each decoder decodes with: one per core, at most eight.
// More pictures in flight make every seek wait longer for the first one
// without making sequential decoding faster, and the player runs up to
// four decoders at once.
int DecodeThreadCount();

// Null when the decoder cannot be made. The callbacks (may be null) must
// outlive the stream; libavcodec's messages reach them.
BufferStream* NewVideoDecoderStream(AVCodecID codec, const McCallbacks* callbacks);
// Releases a stream NewVideoDecoderStream made.
void FreeVideoDecoderStream(BufferStream* stream);

}  // namespace platform::codecsdk
