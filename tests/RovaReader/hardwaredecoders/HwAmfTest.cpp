// The AMD AMF decoder and its capability helper: on this machine the
// runtime is missing; on the emulated GPU the decoder's own logic runs over
// real streams: every picture against ffmpeg's decode, hidden samples, the Main 10
// component, the frame size range, a full input, a surface that cannot be
// read in host memory, and the formats that have no component.

#include <gtest/gtest.h>

#include "HwDecoderStreams.h"
#include "RovaReader/hardwaredecoders/CVCEDecChecker.h"
#include "RovaReader/hardwaredecoders/CVCEDecoder.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

HRESULT MakeDecoder(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger,
                    ComPtr<IMCLLVideoDecoder>& decoder, std::uint16_t profile = 0) {
  auto format = StreamFormat();
  format.profile = profile;
  return CVCEDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), formatCode, &format, nullptr, 0, RovaOpen_Amf,
                                     nullptr, source, logger);
}

TEST(AmfOnThisMachine, RuntimeIsMissing) {
  const auto logger = RecordingLogger::Create();
  const auto source = MakeSource({});
  ComPtr<IMCLLVideoDecoder> decoder;
  EXPECT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger.Get(), decoder), E_FAIL);
  EXPECT_FALSE(decoder);
  EXPECT_TRUE(logger->Contains(Level::Error, L"LoadLibrary(libamfrt64.so.1) failed"));
  EXPECT_TRUE(logger->Contains(Level::Error, L"AMF Failed to initialize"));

  CVCEDecChecker checker(logger.Get());
  EXPECT_EQ(checker.InitAmf(), E_FAIL);
  EXPECT_EQ(checker.DecoderCaps(), 0);
}

// VP8 and VP9 have no AMD component: the stream is refused as one this
// decoder cannot decode, so the reader tries again without hardware.
TEST(AmfFormats, Vp8AndVp9AreRefused) {
  for (const bool emulated : {false, true}) {
    SCOPED_TRACE(emulated);
    std::unique_ptr<EmulatedGpuScope> gpu;
    if (emulated) gpu = std::make_unique<EmulatedGpuScope>();
    const auto source = MakeSource({});
    const auto format = StreamFormat();
    for (const UINT formatCode : {kVideoFormatVp8, kVideoFormatVp9}) {
      const VideoDecoderRequest request{formatCode, &format, nullptr, 0, RovaOpen_Amf, nullptr, source.Get(), nullptr};
      ComPtr<IMCLLVideoDecoder> decoder;
      EXPECT_EQ(CreateVideoDecoder(request, decoder.ReleaseAndGetAddressOf()), ROVA_E_NOT_SUPPORTED);
      EXPECT_FALSE(decoder);
    }
    AmfComponentChoice choice{};
    EXPECT_TRUE(ChooseAmfComponent(kVideoFormatHevc, 2, &choice));
    EXPECT_EQ(std::wstring(choice.name), L"AMFVideoDecoderHW_H265_MAIN10");
    EXPECT_EQ(choice.format, platform::hw::kAmfSurfaceP010);
  }
}

TEST(AmfCheckerEmulated, OffersTheThreeDecoders) {
  const EmulatedGpuScope gpu;
  CVCEDecChecker checker(nullptr);
  ASSERT_EQ(checker.InitAmf(), S_OK);
  EXPECT_EQ(checker.DecoderCaps(), 0x700);
}

struct StreamCase {
  const char* name;
  std::vector<std::string> options;
  UINT formatCode;
  std::uint16_t profile;
  UINT fourCC;
  const char* referenceFormat;
  INT bytesPerSample;
};

class AmfEmulatedStreams : public testing::TestWithParam<StreamCase> {
 protected:
  EmulatedGpuScope gpu_;
  TemporaryFolder folder_;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

TEST_P(AmfEmulatedStreams, EveryPictureMatchesFfmpeg) {
  const std::string path = folder_.File("clip.ts").string();
  const auto packets = EncodeAndRead(path, GetParam().options);
  ASSERT_FALSE(packets.empty());
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(GetParam().formatCode, source.Get(), logger_.Get(), decoder, GetParam().profile), S_OK);
  ExpectEveryPictureAsReference(decoder.Get(), packets, FrameMd5s(path, GetParam().referenceFormat), GetParam().fourCC,
                                GetParam().bytesPerSample);
}

// Hidden samples are decoded, for the pictures after them, but their own
// pictures are not handed out: the others come as without the flag.
TEST_P(AmfEmulatedStreams, PicturesOfHiddenSamplesAreNotHandedOut) {
  const auto packets = EncodeAndRead(folder_.File("clip.ts").string(), GetParam().options);
  ASSERT_FALSE(packets.empty());
  const auto make = [&](IMCLLDemuxerCallback* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().formatCode, source, logger_.Get(), decoder, GetParam().profile), S_OK);
    return decoder;
  };
  ExpectPicturesOfHiddenSamplesLeftOut(make, packets, GetParam().fourCC, GetParam().bytesPerSample);
}

const StreamCase kStreams[] = {
    {"H264", kH264, RovaVideo_H264, 0, VideoFourCC_NV12, "nv12", 1},
    {"Mpeg2", {"-c:v", "mpeg2video", "-bf", "2"}, 0x10000001, 0, VideoFourCC_NV12, "nv12", 1},
    {"Hevc", Hevc("yuv420p"), RovaVideo_Hevc, 1, VideoFourCC_NV12, "nv12", 1},
    {"HevcMain10", Hevc("yuv420p10le"), RovaVideo_Hevc, 2, VideoFourCC_P010, "p010le", 2},
    {"HevcAsI420", Hevc("yuv420p"), RovaVideo_Hevc, 1, VideoFourCC_I420, "yuv420p", 1},
};

INSTANTIATE_TEST_SUITE_P(Streams, AmfEmulatedStreams, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& param) { return param.param.name; });

class AmfEmulated : public testing::Test {
 protected:
  std::vector<SourcePacket> Clip() { return EncodeAndRead(folder_.File("clip.ts").string(), kH264); }

  TemporaryFolder folder_;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

TEST_F(AmfEmulated, FrameSizeOutsideTheInputRangeFailsCreation) {
  platform::hw::EmulatedAmfSettings narrow;
  narrow.maximumWidth = 32;
  const EmulatedGpuScope gpu;
  platform::hw::SetEmulatedAmfSettings(narrow);
  const auto source = MakeSource({});
  ComPtr<IMCLLVideoDecoder> decoder;
  EXPECT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"not supported frame size. actual size is (64, 48)"));
}

// A packet refused while the input is full is sent again once the
// decoder's pictures were taken; none is lost.
TEST_F(AmfEmulated, FullInputKeepsThePacket) {
  const auto packets = Clip();
  const EmulatedGpuScope gpu;
  platform::hw::EmulatedAmfSettings busy;
  busy.inputFullEvery = 3;
  platform::hw::SetEmulatedAmfSettings(busy);
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_NV12, 1);
  EXPECT_EQ(run.md5s, FrameMd5s(folder_.File("clip.ts").string(), "nv12"));
  EXPECT_EQ(run.end, ROVA_E_END_OF_STREAM);
}

// A decoder whose input stays full with no picture to give fails the
// request instead of spinning.
TEST_F(AmfEmulated, InputFullWithoutPictureFailsTheRequest) {
  const auto packets = Clip();
  const EmulatedGpuScope gpu;
  platform::hw::EmulatedAmfSettings stuck;
  stuck.inputFullEvery = -1;
  platform::hw::SetEmulatedAmfSettings(stuck);
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, MakeFrame(decoder.Get()).Get()), E_FAIL);
}

// A surface that cannot be made readable in host memory fails its picture:
// its planes are not host memory.
TEST_F(AmfEmulated, FailedConversionFailsThePicture) {
  const auto packets = Clip();
  const EmulatedGpuScope gpu;
  platform::hw::EmulatedAmfSettings failing;
  failing.failConversions = true;
  platform::hw::SetEmulatedAmfSettings(failing);
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, MakeFrame(decoder.Get()).Get()), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"pDecodedData->Convert() failed : 1"));
}

}  // namespace
