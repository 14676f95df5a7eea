/*
 * Checks the libav back end that other tests encode with, first alone and then behind an operator.
 * Frames go in with times 1,080,000 ticks apart, and the packets that come out are collected by a
 * recording multiplexer. An encoder may hold packets back, so they are counted only after Flush,
 * or after StopEncode in the operator run. The last test covers the codecs and formats that
 * creation refuses.
 */
#include "support/LibavVideoEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "TeskEncodeResult.h"
#include "support/RecordingMultiplexer.h"

namespace {

using platform::ComPtr;

// The value rises by one every 7 bytes and by 9 with each picture, cut to 8 bits: byte 14 of
// picture 2 is 14 / 7 + 18 = 20. Successive pictures therefore differ and give the encoder
// something to code.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 7 + index * 9); });
}

// AV1 and VP9 are not held to one packet per frame, so for them only the first time is checked. DV
// gets 720 x 576 because that format has fixed picture sizes.
TEST(LibavVideoEncoder, EveryCodecPushesItsPacketsWithTheirTimes) {
  const struct {
    TeskCodecType codec;
    INT width;
    INT height;
    bool onePacketPerFrame;
  } cases[] = {{TeskCodec_H264, 128, 64, true},       {TeskCodec_Hevc, 128, 64, true},
               {TeskCodec_Av1, 128, 64, false},       {TeskCodec_Mpeg2Video, 128, 64, true},
               {TeskCodec_MotionJpeg, 128, 64, true}, {TeskCodec_GrassValleyDv, 720, 576, true},
               {TeskCodec_Vp9, 128, 64, false}};
  for (const auto& c : cases) {
    // Each codec runs against a multiplexer with and without the picture type face, since the
    // encoder must deliver to either kind.
    for (const bool typed : {false, true}) {
      const ComPtr<IRovaVideoInfo> format = Nv12Format(c.width, c.height);
      ComPtr<ITeskVideoEncoder> encoder;
      ASSERT_EQ(CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), c.codec, 2000000),
                S_OK)
          << std::hex << c.codec;
      EXPECT_EQ(encoder->GetCodecType(), c.codec);
      const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = typed});
      ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
      ASSERT_EQ(encoder->Open(), S_OK);
      for (int i = 0; i < 10; ++i)
        ASSERT_EQ(encoder->SetVideoFrame(i * 1080000LL, Picture(format.Get(), i).Get(), 0), S_OK) << i;
      ASSERT_EQ(encoder->Flush(), S_OK);
      const auto units = multiplexer->Units();
      ASSERT_FALSE(units.empty()) << std::hex << c.codec;
      EXPECT_FALSE(units.front().data.empty());
      if (typed) {
        // Decoding can start only at an intra picture, so the first unit has to be marked as one.
        EXPECT_EQ(units.front().pictureType, TeskPicture_Intra) << std::hex << c.codec;
      }
      // The set sorts the times, so the first and last can be checked whatever order the packets
      // came in.
      std::set<INT64> times;
      for (const auto& unit : units) times.insert(unit.time);
      if (c.onePacketPerFrame) {
        EXPECT_EQ(units.size(), 10u) << std::hex << c.codec;
        EXPECT_EQ(*times.rbegin(), 9 * 1080000LL) << std::hex << c.codec;
      }
      EXPECT_EQ(*times.begin(), 0) << std::hex << c.codec;
    }
  }
}

TEST(LibavVideoEncoder, AnOperatorRunEncodesEveryFrameThroughIt) {
  const ComPtr<IRovaVideoInfo> format = Nv12Format(64, 48);
  ComPtr<ITeskVideoEncoder> video;
  ASSERT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, format.Get(), TeskCodec_H264, 1000000),
            S_OK);
  ComPtr<ITeskSourceStream> stream;
  ASSERT_EQ(CreateSourceStream(stream.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(stream->PrepareStream(nullptr, format.Get(), nullptr), S_OK);
  const auto multiplexer = RecordingMultiplexer::Create();
  ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
  ASSERT_EQ(video->SetMultiplexer(multiplexer.Get()), S_OK);
  ComPtr<ITeskEncOpeartor> encoder;
  ASSERT_EQ(CreateEncOperator(encoder.ReleaseAndGetAddressOf(), nullptr, stream.Get(), video.Get(), nullptr,
                              multiplexer.Get()),
            S_OK);
  // The run starts before the pushes because 30 frames are more than the stream's pool of 16
  // holds; without a thread taking frames, a push without a time limit would wait for ever.
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(encoder->SetVideoFrame(Picture(format.Get(), i).Get(), TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT),
              S_OK);
  EXPECT_EQ(encoder->StopEncode(), S_OK);
  // One unit for each of the 30 frames, including any the encoder still held when StopEncode was
  // called.
  EXPECT_EQ(multiplexer->Units().size(), 30u);
}

TEST(LibavVideoEncoder, OtherCodecsAndFormatsAreRefused) {
  ComPtr<ITeskVideoEncoder> encoder;
  EXPECT_EQ(
      CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), nullptr, Nv12Format(64, 48).Get(), TeskCodec_Pcm, 0),
      TESK_E_INVALID_PARAMETER);
  // Only the FourCC is changed, so the size and rate are valid and the refusal comes from the
  // pixel format alone.
  const ComPtr<IRovaVideoInfo> bgra = Nv12Format(64, 48);
  ASSERT_EQ(bgra->SetFourCC(RovaFourCC("BGRA")), S_OK);
  EXPECT_EQ(CreateLibavVideoEncoder(encoder.ReleaseAndGetAddressOf(), nullptr, bgra.Get(), TeskCodec_H264, 0),
            TESK_E_INVALID_PARAMETER);
  // Neither refusal may leave an object in the caller's pointer.
  EXPECT_FALSE(encoder);
}

}  // namespace
