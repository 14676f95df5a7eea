// Every layer of MPEG audio is decoded by a float decoder, whose state a
// seek's pre-roll fills, and other codecs by libavcodec's own choice.

#include "platform/codecsdk/engine/AudioDecoderChoice.h"

#include <gtest/gtest.h>

namespace {

using platform::codecsdk::AudioDecoderOf;

bool GivesFloats(const AVCodec& decoder) {
  for (const AVSampleFormat* format = decoder.sample_fmts; format && *format != AV_SAMPLE_FMT_NONE; ++format) {
    if (*format != AV_SAMPLE_FMT_FLT && *format != AV_SAMPLE_FMT_FLTP) return false;
  }
  return decoder.sample_fmts != nullptr;
}

TEST(AudioDecoderChoiceTest, MpegAudioOfEveryLayerIsDecodedInFloats) {
  for (const AVCodecID codec : {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3}) {
    const AVCodec* decoder = AudioDecoderOf(codec);
    ASSERT_NE(decoder, nullptr) << avcodec_get_name(codec);
    EXPECT_EQ(decoder->id, codec);
    EXPECT_TRUE(GivesFloats(*decoder)) << decoder->name;
  }
}

TEST(AudioDecoderChoiceTest, OtherCodecsHaveTheDecoderLibavcodecFinds) {
  for (const AVCodecID codec : {AV_CODEC_ID_AAC, AV_CODEC_ID_AC3, AV_CODEC_ID_PCM_S16LE}) {
    EXPECT_EQ(AudioDecoderOf(codec), avcodec_find_decoder(codec)) << avcodec_get_name(codec);
  }
  EXPECT_EQ(AudioDecoderOf(AV_CODEC_ID_NONE), nullptr);
}

}  // namespace
