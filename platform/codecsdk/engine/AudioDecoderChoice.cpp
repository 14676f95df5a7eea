#include "platform/codecsdk/engine/AudioDecoderChoice.h"

namespace platform::codecsdk {

// libavcodec finds the fixed-point decoders of layers I and II first, which
// carry each sample's rounding remainder on into the next for good: after a
// seek their samples differ by one from a decode from the start however
// long the pre-roll. The float decoders keep nothing beyond their synthesis
// window, which a pre-roll fills. Layer III's float decoder is the one it
// finds first.
const AVCodec* AudioDecoderOf(AVCodecID codec) {
  const char* floatDecoder = codec == AV_CODEC_ID_MP1 ? "mp1float" : codec == AV_CODEC_ID_MP2 ? "mp2float" : nullptr;
  if (floatDecoder) {
    if (const AVCodec* decoder = avcodec_find_decoder_by_name(floatDecoder)) return decoder;
  }
  return avcodec_find_decoder(codec);
}

}  // namespace platform::codecsdk
