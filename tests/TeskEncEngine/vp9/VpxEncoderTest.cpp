/*
 * Runs the VP9 encoder through its public calls and inspects the units a recording multiplexer
 * receives. The order matters: create, set the multiplexer, open, send pictures, flush, close; the
 * flush brings out what libvpx still holds, so units are counted after it. One test confirms the
 * streams with ffprobe and ffmpeg, which must be on the machine. Others compare key-frame
 * positions, bitrate and error codes, and the last reads the libvpx configuration without
 * encoding.
 */
#include "TeskEncEngine/vp9/CVpxEncoder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "TeskEncEngine/vp9/VpxConfig.h"
#include "TeskEncodeResult.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// RateControlMode 0 is constant bitrate; tests that need variable bitrate set 1, and constant
// quality is 2.
TeskVp9EncodeParam Vp9Settings() {
  TeskVp9EncodeParam settings{};
  settings.RateControlMode = 0;
  settings.Bitrate = 500000;
  settings.EncodeQuality = 7;
  settings.GopNum = 10;
  return settings;
}

struct Encoded {
  std::vector<RecordingMultiplexer::Unit> units;
  // Starts as a failure, so a run that never reached Flush cannot pass for a good one.
  HRESULT flushed = E_FAIL;
};

Encoded Encode(IRovaVideoInfo* format, TeskVp9EncodeParam settings, int pictures) {
  Encoded result;
  ComPtr<ITeskVideoEncoder> encoder;
  EXPECT_EQ(CVpxEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format, &settings), S_OK);
  if (!encoder) return result;
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  EXPECT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  EXPECT_EQ(encoder->Open(), S_OK);
  // The times start at 1000 rather than 0, so an encoder that counted from zero by itself would be
  // noticed.
  for (int i = 0; i < pictures; ++i)
    EXPECT_TRUE(SUCCEEDED(encoder->SetVideoFrame(1000 + i * kFrameTicks, MovingPicture(format, i).Get(), 0))) << i;
  result.flushed = encoder->Flush();
  EXPECT_EQ(encoder->Close(), S_OK);
  result.units = multiplexer->Units();
  return result;
}

TEST(VpxEncoder, ProfilesMakeIvfStreamsWithTheCallersTimesAndKeyFrameDistance) {
  // Record profiles 11, 12 and 13 stand for VP9 profiles 1, 2 and 3: 4:2:2 in 8 bits, 4:2:0 in 10
  // bits and 4:2:2 in 10 bits, all made from an NV12 source.
  const struct {
    INT profile;
    const char* ffprobeProfile;
    const char* pixFmt;
  } cases[] = {
      {0, "Profile 0", "yuv420p"},
      {11, "Profile 1", "yuv422p"},
      {12, "Profile 2", "yuv420p10le"},
      {13, "Profile 3", "yuv422p10le"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    TemporaryFolder folder;
    const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
    TeskVp9EncodeParam settings = Vp9Settings();
    settings.Profile = c.profile;
    const Encoded encoded = Encode(format.Get(), settings, 30);
    EXPECT_EQ(encoded.flushed, S_FALSE);
    ASSERT_EQ(encoded.units.size(), 30u);
    std::string keys;
    for (std::size_t i = 0; i < encoded.units.size(); ++i) {
      EXPECT_EQ(encoded.units[i].time, 1000 + static_cast<INT64>(i) * kFrameTicks) << i;
      // Equal times mean that pictures leave in the order they are shown.
      EXPECT_EQ(encoded.units[i].decodeTime, encoded.units[i].time) << i;
      keys += encoded.units[i].pictureType == TeskPicture_Intra ? 'K' : '.';
    }
    // GopNum 10 gives a distance of 9, so of 30 pictures numbers 0, 9, 18 and 27 are key frames.
    EXPECT_EQ(keys, "K........K........K........K..");

    const auto stream = folder.File("out.ivf");
    WriteIvf(encoded.units, "VP90", 320, 240, stream);
    const ProgramResult probe =
        RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,profile,pix_fmt:frame=key_frame",
                    "-of", "default=nw=1", stream.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_NE(probe.output.find("codec_name=vp9\n"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find(std::string("profile=") + c.ffprobeProfile + "\n"), std::string::npos) << probe.output;
    // The newline ends the match, so yuv420p is not found inside yuv420p10le.
    EXPECT_NE(probe.output.find(std::string("pix_fmt=") + c.pixFmt + "\n"), std::string::npos) << probe.output;
    std::string probedKeys;
    std::istringstream lines(probe.output);
    // The key flags read from the stream itself must agree with the picture types the encoder
    // reported.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("key_frame=", 0) == 0) probedKeys += line == "key_frame=1" ? 'K' : '.';
    EXPECT_EQ(probedKeys, keys);
    // Decoding the whole stream to checksums shows that it is readable; -xerror makes ffmpeg exit
    // with an error instead of carrying on past one.
    const ProgramResult decoded =
        RunProgram({"ffmpeg", "-v", "error", "-xerror", "-i", stream.string(), "-f", "framemd5", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
  }
}

// Key frames come GopNum - 1 pictures apart (15 for GopNum 0), the distance
// libvpx is configured with, whether libvpx places them itself (variable
// bitrate, constant quality) or not (constant bitrate).
TEST(VpxEncoder, KeyFramesKeepTheConfiguredDistanceInEveryRateMode) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  // GopNum 1 would come to a distance of 0 and is held at 1, which makes each picture a key frame.
  const struct {
    INT gopNum;
    std::size_t distance;
  } gops[] = {{10, 9}, {0, 15}, {1, 1}};
  for (const auto& gop : gops) {
    for (const INT mode : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "GopNum " << gop.gopNum << ", mode " << mode);
      TeskVp9EncodeParam settings = Vp9Settings();
      settings.GopNum = gop.gopNum;
      settings.RateControlMode = mode;
      settings.ConstantQP = 40;
      const Encoded encoded = Encode(format.Get(), settings, 40);
      ASSERT_EQ(encoded.units.size(), 40u);
      std::string keys;
      std::string expected;
      for (std::size_t i = 0; i < encoded.units.size(); ++i) {
        keys += encoded.units[i].pictureType == TeskPicture_Intra ? 'K' : '.';
        expected += i % gop.distance == 0 ? 'K' : '.';
      }
      EXPECT_EQ(keys, expected);
    }
  }
}

TEST(VpxEncoder, TenSecondsAtConstantBitrateLandWithinFifteenPercentOfTheTarget) {
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  TeskVp9EncodeParam settings = Vp9Settings();
  // A distance of 59 leaves six key frames in 300 pictures (0, 59, 118, 177, 236 and 295), so
  // their size weighs little on the average.
  settings.GopNum = 60;
  const int pictures = 300;  // ten seconds at 30000/1001
  const Encoded encoded = Encode(format.Get(), settings, pictures);
  ASSERT_EQ(encoded.units.size(), static_cast<std::size_t>(pictures));
  std::uint64_t bytes = 0;
  for (const auto& unit : encoded.units) bytes += unit.data.size();
  // 300 * 1001 / 30000 is 10.01 seconds, so the target comes to about 625,600 bytes; the tolerance
  // lets through 425,000 to 575,000 bits a second.
  const double seconds = pictures * 1001.0 / 30000.0;
  const double bitrate = static_cast<double>(bytes) * 8 / seconds;
  EXPECT_NEAR(bitrate, settings.Bitrate, settings.Bitrate * 0.15);
}

TEST(VpxEncoder, UnreadableFramesFailAndTheEncoderGoesOn) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  TeskVp9EncodeParam settings = Vp9Settings();
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CVpxEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
  EXPECT_EQ(encoder->GetCodecType(), TeskCodec_Vp9);
  EXPECT_EQ(encoder->GetBitrate(), 500000);
  // Without a multiplexer Open refuses, but the encoder stays usable and the Open below succeeds.
  EXPECT_EQ(encoder->Open(), TESK_E_INVALID_PARAMETER);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  EXPECT_EQ(encoder->SetVideoFrame(0, nullptr, 0), E_FAIL);
  const auto unknown = MakeFormat(RovaFourCC("Q9Z9"), 64, 48);
  EXPECT_EQ(encoder->SetVideoFrame(0, MovingPicture(unknown.Get(), 0).Get(), 0), E_FAIL);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(SUCCEEDED(encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0)));
  EXPECT_EQ(encoder->Flush(), S_FALSE);
  const auto units = multiplexer->Units();
  // The two refused frames left no unit behind, and time 0, which they also carried, is still free
  // for the first good picture.
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].time, 0);
  EXPECT_EQ(units[2].time, 2 * kFrameTicks);

  // Reopen starts again with a key frame; after Close nothing is taken.
  ASSERT_EQ(encoder->Reopen(), S_OK);
  EXPECT_TRUE(SUCCEEDED(encoder->SetVideoFrame(10 * kFrameTicks, MovingPicture(format.Get(), 0).Get(), 0)));
  EXPECT_EQ(encoder->Flush(), S_FALSE);
  // The multiplexer keeps its units over Reopen, so the new picture is the fourth, at index 3.
  ASSERT_EQ(multiplexer->Units().size(), 4u);
  EXPECT_EQ(multiplexer->Units()[3].pictureType, TeskPicture_Intra);
  EXPECT_EQ(encoder->Close(), S_OK);
  EXPECT_EQ(encoder->SetVideoFrame(0, MovingPicture(format.Get(), 0).Get(), 0), TESK_E_INVALID_PARAMETER);
  // Close is final: Reopen works after a flush, but not from here.
  EXPECT_EQ(encoder->Reopen(), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(multiplexer->Units().size(), 4u);
}

TEST(VpxEncoder, ARefusedPacketEndsTheCallWithTheMultiplexersAnswer) {
  const auto format = MakeFormat(VideoFourCC_NV12, 64, 48);
  TeskVp9EncodeParam settings = Vp9Settings();
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(CVpxEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  multiplexer->AnswerPushesWith(E_OUTOFMEMORY);
  HRESULT last = S_FALSE;
  // libvpx may hold pictures back, so the refused packet can show up in any of these calls or only
  // in Flush; the loop stops at the first answer other than S_FALSE.
  for (int i = 0; i < 5 && last == S_FALSE; ++i)
    last = encoder->SetVideoFrame(i * kFrameTicks, MovingPicture(format.Get(), i).Get(), 0);
  if (last == S_FALSE) last = encoder->Flush();
  EXPECT_EQ(last, E_OUTOFMEMORY);
}

TEST(VpxEncoder, ConfigurationFollowsTheRecordAndTheSource) {
  const auto format = MakeFormat(VideoFourCC_BGRA, 640, 360);
  TeskVp9EncodeParam record = Vp9Settings();
  record.RateControlMode = 2;
  record.ConstantQP = 33;
  record.GopNum = 0;
  // Becomes 1999 kbit/s, as the rest is cut off. The buffer figures below follow from that: twice
  // is 3998, half is 999.5 cut to 999, and four fifths of 3998 is 3198.4 cut to 3198.
  record.Bitrate = 1999999;
  vpx_codec_enc_cfg_t config{};
  VpxInput input{};
  ASSERT_EQ(PrepareVpxConfig(record, format.Get(), &config, &input), VPX_CODEC_OK);
  EXPECT_GE(config.g_threads, 1u);
  EXPECT_LE(config.g_threads, 16u);
  EXPECT_EQ(config.g_w, 640u);
  EXPECT_EQ(config.g_h, 360u);
  // The time base is the length of one frame, the inverse of the source's rate of 30000/1001.
  EXPECT_EQ(config.g_timebase.num, 1001);
  EXPECT_EQ(config.g_timebase.den, 30000);
  EXPECT_EQ(config.rc_end_usage, VPX_Q);
  // Equal limits leave libvpx no room to move away from ConstantQP.
  EXPECT_EQ(config.rc_min_quantizer, 33u);
  EXPECT_EQ(config.rc_max_quantizer, 33u);
  EXPECT_EQ(config.rc_target_bitrate, 1999u);
  EXPECT_EQ(config.kf_max_dist, 15u);
  EXPECT_EQ(config.rc_buf_sz, 3998u);
  EXPECT_EQ(config.rc_buf_initial_sz, 999u);
  EXPECT_EQ(config.rc_buf_optimal_sz, 3198u);
  EXPECT_EQ(input.range, VPX_CR_FULL_RANGE);  // RGB without a range record
  EXPECT_EQ(input.colourSpace, VPX_CS_UNKNOWN);
  EXPECT_EQ(input.imageFormat, VPX_IMG_FMT_I420);
  record.RateControlMode = 1;
  record.Profile = 13;
  ASSERT_EQ(PrepareVpxConfig(record, format.Get(), &config, &input), VPX_CODEC_OK);
  EXPECT_EQ(config.rc_end_usage, VPX_VBR);
  EXPECT_EQ(config.g_profile, 3u);
  EXPECT_EQ(config.g_bit_depth, VPX_BITS_10);
  EXPECT_EQ(input.imageFormat, VPX_IMG_FMT_I42216);
  EXPECT_EQ(input.converterFourCC, RovaFourCC("X210"));
  // Speeds go from -9 for quality 1 to 9 for quality 7; 0 and 8 lie outside that range and get the
  // 0 of the middle value 4.
  for (auto [quality, speed] : {std::pair{1, -9}, {4, 0}, {7, 9}, {0, 0}, {8, 0}})
    EXPECT_EQ(VpxSpeedOf(quality), speed) << quality;
}

}  // namespace
