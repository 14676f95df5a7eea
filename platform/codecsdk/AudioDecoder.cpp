/*
 * Chooses the libavcodec decoder, AAC or MP3, for a new stream and ignores the three integer
 * arguments; freeAudioDecoder releases streams of both kinds.
 */
#include "platform/codecsdk/AudioDecoder.h"

#include "platform/codecsdk/engine/AudioDecoderStream.h"

namespace platform::codecsdk {

BufferStream* createDecoderAAC(std::int32_t, std::int32_t, std::int32_t) {
  return NewAudioDecoderStream(AV_CODEC_ID_AAC);
}

BufferStream* createDecoderMpegAudio(std::int32_t, std::int32_t, std::int32_t) {
  return NewAudioDecoderStream(AV_CODEC_ID_MP3);
}

void freeAudioDecoder(BufferStream* stream) { FreeAudioDecoderStream(stream); }

}  // namespace platform::codecsdk
