#pragma once
// The libavcodec decoder every audio decode of the engine and its users
// opens for a codec.

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::codecsdk {

// MPEG audio by libavcodec's float decoder of its layer, anything else by
// the decoder libavcodec finds first; null when there is none.
const AVCodec* AudioDecoderOf(AVCodecID codec);

}  // namespace platform::codecsdk
