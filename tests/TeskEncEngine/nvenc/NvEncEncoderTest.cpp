/*
 * Creates each of the three NVENC back ends through one template helper and checks the basic path,
 * first without a device and then with the emulated one. Without it, creation must fail with the
 * same code for every codec and leave no encoder behind. With it, a parameterised test sets a
 * multiplexer, opens, encodes 30 frames, closes, and only then reads the recorded units. Those
 * units are written to a file whose probe output is compared with the strings kept in each
 * CodecCase.
 */
#include <gtest/gtest.h>

#include "NvEncTestSupport.h"
#include "TeskEncEngine/nvenc/CNvEncAv1Encoder.h"
#include "TeskEncEngine/nvenc/CNvEncAvcEncoder.h"
#include "TeskEncEngine/nvenc/CNvEncHevcEncoder.h"
#include "TeskEncodeResult.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "qsv/QsvTestMedia.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// The record is taken by reference because CreateInstance gets its address and may change it.
template <typename BackEnd, typename Record>
HRESULT Make(ComPtr<ITeskVideoEncoder>& encoder, IRovaVideoInfo* format, Record& record, ITeskLogger* logger) {
  return BackEnd::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger, format, &record);
}

TEST(NvEncEncoder, WithoutTheEmulatedDeviceEveryCodecFailsToInitialise) {
  ScopedEnvironment environment;
  // Must be set before the first creation, so that no emulated device is there to be found.
  environment.Set(platform::hw::kEmulatedGpuVariable, "0");
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  TeskAvcEncodeParam avc = NvAvcSettings();
  TeskHevcEncodeParam hevc = NvHevcSettings();
  TeskAv1EncodeParam av1 = NvAv1Settings();
  EXPECT_EQ(Make<CNvEncAvcEncoder>(encoder, format.Get(), avc, logger.Get()), TESK_E_NVENC_INIT);
  EXPECT_EQ(Make<CNvEncHevcEncoder>(encoder, format.Get(), hevc, logger.Get()), TESK_E_NVENC_INIT);
  EXPECT_EQ(Make<CNvEncAv1Encoder>(encoder, format.Get(), av1, logger.Get()), TESK_E_NVENC_INIT);
  EXPECT_FALSE(encoder);
  EXPECT_EQ(logger->Texts(Level::Error).size() >= 3, true);
  EXPECT_TRUE(logger->Contains(Level::Info, L"CNvEncHevcEncoder::Init()"));
  bool initError = false;
  // rfind with position 0 can match only at the start of the line, so this tests for a prefix
  // without searching the rest.
  for (const auto& line : logger->Texts(Level::Error)) initError |= line.rfind(L"NvEnc initialize error : ", 0) == 0;
  EXPECT_TRUE(initError);
}

// The probe field packs several expected lines into one string, separated by semicolons. AV1 lists
// neither profile nor level, so those go unchecked for it.
struct CodecCase {
  const char* name;
  TeskCodecType type;
  const char* extension;
  const char* probe;  // expected ffprobe lines
};

class NvEncCodecs : public ::testing::TestWithParam<CodecCase> {};

// H.264 and HEVC get explicit values so that the probe has something to confirm: profile 3 shows
// as Main, level 31 as 31, and HEVC level 41 as 123. Each record is a local that ends with this
// call, so changes made by creation are lost to the caller.
HRESULT MakeByCase(const CodecCase& codec, ComPtr<ITeskVideoEncoder>& encoder, IRovaVideoInfo* format,
                   ITeskLogger* logger) {
  if (codec.type == TeskCodec_H264) {
    TeskAvcEncodeParam record = NvAvcSettings();
    record.Profile = 3;
    record.Level = 31;
    return Make<CNvEncAvcEncoder>(encoder, format, record, logger);
  }
  if (codec.type == TeskCodec_Hevc) {
    TeskHevcEncodeParam record = NvHevcSettings();
    record.Level = 41;
    return Make<CNvEncHevcEncoder>(encoder, format, record, logger);
  }
  TeskAv1EncodeParam record = NvAv1Settings();
  return Make<CNvEncAv1Encoder>(encoder, format, record, logger);
}

TEST_P(NvEncCodecs, GeneratedFramesMakeAStreamThatDecodesCleanly) {
  const CodecCase& codec = GetParam();
  ScopedEmulatedNvenc device;
  TemporaryFolder folder;
  const auto format = MakeFormat(VideoFourCC_NV12, 320, 240);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;
  ASSERT_EQ(MakeByCase(codec, encoder, format.Get(), logger.Get()), S_OK);
  EXPECT_EQ(encoder->GetCodecType(), codec.type);
  EXPECT_EQ(encoder->GetBitrate(), 1000000);
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  EncodeFrames(*encoder, format.Get(), 30);
  ASSERT_EQ(encoder->Close(), S_OK);
  // A second Close must succeed and change nothing.
  EXPECT_EQ(encoder->Close(), S_OK);

  const auto units = multiplexer->Units();
  ASSERT_EQ(units.size(), 30u);
  EXPECT_EQ(units.front().pictureType, TeskPicture_Idr);
  EXPECT_EQ(units.front().time, 0);
  const auto stream = folder.File(std::string("out.") + codec.extension);
  WriteStream(units, stream);
  const std::string probe = ProbeStream(stream, "codec_name,profile,level,pix_fmt,width,height");
  for (std::string expected : {std::string(codec.probe), std::string("width=320"), std::string("height=240")}) {
    std::size_t start = 0;
    // Cuts the list at each semicolon. "codec_name=av1;pix_fmt=yuv420p" is 30 characters: the
    // first piece ends at 14, the second starts at 15 and, with no separator left, ends at 30.
    // Then start is 31, past the size, and the loop stops. A string without a semicolon runs
    // through once.
    for (std::size_t end; (end = expected.find(';', start)) != std::string::npos || start < expected.size();) {
      if (end == std::string::npos) end = expected.size();
      EXPECT_NE(probe.find(expected.substr(start, end - start)), std::string::npos) << probe;
      start = end + 1;
    }
  }
  EXPECT_EQ(DecodedFrames(stream), 30);
  EXPECT_TRUE(logger->Contains(Level::Info, L"NVEnc encode thread end"));
  // The emulated NVIDIA adapter is chosen whatever the machine lists before it.
  EXPECT_TRUE(logger->Contains(Level::Info, L"use adapter : Emulated NVDEC device"));
}

INSTANTIATE_TEST_SUITE_P(ThreeCodecs, NvEncCodecs,
                         ::testing::Values(CodecCase{"H264", TeskCodec_H264, "h264",
                                                     "codec_name=h264;profile=Main;level=31;pix_fmt=yuv420p"},
                                           CodecCase{"Hevc", TeskCodec_Hevc, "hevc",
                                                     "codec_name=hevc;profile=Main;level=123;pix_fmt=yuv420p"},
                                           CodecCase{"Av1", TeskCodec_Av1, "obu", "codec_name=av1;pix_fmt=yuv420p"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
