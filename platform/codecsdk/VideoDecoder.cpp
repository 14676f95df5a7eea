/*
 * Makes the three decoders from one engine stream that differs only in the libavcodec codec id it
 * is given; the two reserved arguments are ignored, and freeDecoder releases a stream from any of
 * the three.
 */
#include "platform/codecsdk/VideoDecoder.h"

#include "platform/codecsdk/engine/VideoDecoderStream.h"

namespace platform::codecsdk {

BufferStream* createDecoderMPEG(const McCallbacks* callbacks, std::int32_t, std::int32_t) {
  return NewVideoDecoderStream(AV_CODEC_ID_MPEG2VIDEO, callbacks);
}

BufferStream* createDecoderAVC(const McCallbacks* callbacks, std::int32_t, std::int32_t) {
  return NewVideoDecoderStream(AV_CODEC_ID_H264, callbacks);
}

BufferStream* createDecoderHEVC(const McCallbacks* callbacks, std::int32_t, std::int32_t) {
  return NewVideoDecoderStream(AV_CODEC_ID_HEVC, callbacks);
}

void freeDecoder(BufferStream* stream) { FreeVideoDecoderStream(stream); }

}  // namespace platform::codecsdk
