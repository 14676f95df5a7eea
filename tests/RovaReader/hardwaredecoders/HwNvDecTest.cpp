// The NVDEC decoder: on this machine it fails as a machine without a CUDA
// device does; on the emulated GPU its own logic runs over real streams:
// every picture against ffmpeg's checksum in the surface's own layout and
// through the converter, the stream format read from the first picture,
// the target search, the packet limit, the reconfiguration rules and the
// mapping of the core's failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "FrameKeepingItsTime.h"
#include "FrameWithoutUserData.h"
#include "HwDecoderStreams.h"
#include "PacketSource.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader/hardwaredecoders/CNvDecBridge.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

HRESULT MakeDecoder(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger,
                    ComPtr<IMCLLVideoDecoder>& decoder, ID3D11Device* device = nullptr,
                    const platform::codecsdk::McVideoFormat& format = StreamFormat()) {
  return CNvDecBridge::CreateInstance(decoder.ReleaseAndGetAddressOf(), formatCode, &format, 0, device, source, logger);
}

TEST(NvDecOnThisMachine, CreationFailsAsWithoutCudaDevice) {
  const auto logger = RecordingLogger::Create();
  const auto source = MakeSource({});
  ComPtr<IMCLLVideoDecoder> decoder;
  EXPECT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger.Get(), decoder), ROVA_E_CUDA_INIT);
  EXPECT_FALSE(decoder);
  EXPECT_TRUE(logger->Contains(Level::Error, L"cuInit() failed : 100"));

  // The demuxers' factory hands out the same failure: no software fallback.
  const auto format = StreamFormat();
  const VideoDecoderRequest request{kVideoFormatH264, &format, nullptr,      0,
                                    RovaOpen_Nvdec,   nullptr, source.Get(), logger.Get()};
  EXPECT_EQ(CreateVideoDecoder(request, decoder.ReleaseAndGetAddressOf()), ROVA_E_CUDA_INIT);
  EXPECT_FALSE(decoder);
}

struct StreamCase {
  const char* name;
  std::vector<std::string> options;
  UINT formatCode;
  // The layout asked for, and the pixel format ffmpeg writes it in.
  UINT fourCC;
  const char* referenceFormat;
  INT bytesPerSample;
  FirstPictureFormat format;
};

class NvDecEmulatedStreams : public EmulatedStreamTest<StreamCase> {
 protected:
  void SetUp() override {
    path_ = folder_.File("clip.ts").string();
    ASSERT_TRUE(EncodeClip(path_, GetParam().options));
    packets_ = ReadPackets(path_, "video");
    ASSERT_FALSE(packets_.empty());
    reference_ = FrameMd5s(path_, GetParam().referenceFormat);
    ASSERT_EQ(reference_.size(), kFrames);
  }
};

TEST_P(NvDecEmulatedStreams, EveryPictureMatchesFfmpeg) {
  const auto source = MakeSource(packets_);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(GetParam().formatCode, source.Get(), logger_.Get(), decoder), S_OK);
  ExpectEveryPictureAndFormat(decoder.Get(), packets_, reference_, GetParam().fourCC, GetParam().bytesPerSample,
                              GetParam().format);
  EXPECT_TRUE(logger_->Contains(Level::Info, L"InitCuda() succeeded"));
}

// Hidden samples are decoded, for the pictures after them, but their own
// pictures are not handed out: the others come as without the flag.
TEST_P(NvDecEmulatedStreams, PicturesOfHiddenSamplesAreNotHandedOut) {
  const auto make = [&](IMCLLDemuxerCallback* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().formatCode, source, logger_.Get(), decoder), S_OK);
    return decoder;
  };
  ExpectPicturesOfHiddenSamplesLeftOut(make, packets_, GetParam().fourCC, GetParam().bytesPerSample);
}

const StreamCase kStreams[] = {
    {"H264", kH264, RovaVideo_H264, VideoFourCC_NV12, "nv12", 1, VideoFourCC_NV12, 8, 1},
    {"Mpeg2", {"-c:v", "mpeg2video", "-bf", "2"}, 0x10000001, VideoFourCC_NV12, "nv12", 1, VideoFourCC_NV12, 8, 1},
    {"Hevc", Hevc("yuv420p"), RovaVideo_Hevc, VideoFourCC_NV12, "nv12", 1, VideoFourCC_NV12, 8, 1},
    {"HevcTenBitsNative", Hevc("yuv420p10le"), RovaVideo_Hevc, VideoFourCC_P016, "p016le", 2, VideoFourCC_P010, 10, 1},
    // Through the converter: the surface holds P016.
    {"HevcTenBitsAsP010", Hevc("yuv420p10le"), RovaVideo_Hevc, VideoFourCC_P010, "p010le", 2, VideoFourCC_P010, 10, 1},
    // The interleaved 4:2:2 chroma leaves in separate planes.
    {"Hevc422", Hevc("yuv422p"), RovaVideo_Hevc, VideoFourCC_I422, "yuv422p", 1, VideoFourCC_NV12, 8, 2},
    {"Hevc422TenBits", Hevc("yuv422p10le"), RovaVideo_Hevc, VideoFourCC_P216, "p216le", 2, VideoFourCC_P010, 10, 2},
    {"Hevc444", Hevc("yuv444p"), RovaVideo_Hevc, VideoFourCC_I444, "yuv444p", 1, VideoFourCC_NV12, 8, 3},
};

INSTANTIATE_TEST_SUITE_P(Streams, NvDecEmulatedStreams, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& param) { return param.param.name; });

class NvDecEmulated : public testing::Test {
 protected:
  std::vector<SourcePacket> Clip(const std::vector<std::string>& options, const std::string& size = "64x48") {
    return EncodeAndRead(folder_.File("clip" + std::to_string(clips_++) + ".ts").string(), options, size);
  }

  TemporaryFolder folder_;
  int clips_ = 0;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

// Each failure of the core reaches the request as the result the demuxer
// acts on; the code is logged once however often it recurs.
TEST_F(NvDecEmulated, CoreFailuresMapToResults) {
  struct Case {
    const char* name;
    platform::hw::EmulatedNvdecSettings settings;
    std::vector<std::string> options;
    HRESULT result;
    const wchar_t* logged;
  };
  platform::hw::EmulatedNvdecSettings narrow;
  narrow.maxWidth = 32;
  platform::hw::EmulatedNvdecSettings fewMacroblocks;
  fewMacroblocks.maxMacroblocks = 4;
  platform::hw::EmulatedNvdecSettings no422;
  no422.chroma422 = false;
  platform::hw::EmulatedNvdecSettings noMemory;
  noMemory.allocationsLeft = 0;
  // The decoder's surfaces fit; the first picture's pool buffer does not.
  platform::hw::EmulatedNvdecSettings noPoolMemory;
  noPoolMemory.allocationsLeft = 8;
  const Case cases[] = {
      {"TooWide", narrow, kH264, ROVA_E_NOT_SUPPORTED, L"NVDECException : 801"},
      {"TooManyMacroblocks", fewMacroblocks, kH264, ROVA_E_NOT_SUPPORTED, L"NVDECException : 801"},
      {"ChromaNotSupported", no422, Hevc("yuv422p"), ROVA_E_NOT_SUPPORTED, L"NVDECException : 801"},
      {"DecoderOutOfMemory", noMemory, kH264, ROVA_E_NVDEC_OUT_OF_MEMORY, L"NVDECException : 2"},
      {"PoolOutOfMemory", noPoolMemory, kH264, ROVA_E_NVDEC_OUT_OF_MEMORY, L"NVDECException : 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto packets = Clip(c.options);
    const EmulatedGpuScope gpu(c.settings);
    const auto logger = RecordingLogger::Create();
    const auto source = MakeSource(packets);
    ComPtr<IMCLLVideoDecoder> decoder;
    ASSERT_EQ(MakeDecoder(c.options == kH264 ? RovaVideo_H264 : RovaVideo_Hevc, source.Get(), logger.Get(), decoder),
              S_OK);
    const auto frame = MakeFrame(decoder.Get());
    EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), c.result);
    EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), c.result);
    const auto lines = logger->Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const RecordingLogger::Line& line) {
                              return line.text.find(L"NVDECException : ") != std::wstring::npos;
                            }),
              1);
    EXPECT_TRUE(logger->Contains(Level::Info, c.logged));
  }
}

// A new sequence may shrink within the size the first one fixed, and the
// pictures keep that first size; it may not grow, nor change its depth or
// chroma format; a driver that refuses the change fails the picture.
TEST_F(NvDecEmulated, ReconfigurationRules) {
  struct Case {
    const char* name;
    std::vector<std::string> firstOptions, secondOptions;
    std::string firstSize, secondSize;
    UINT formatCode;
    bool refuseReconfigure;
    // The most pictures written before the result that ends the run.
    std::size_t pictures;
    HRESULT end;
  };
  const Case cases[] = {
      {"Shrinks", kH264, kH264, "64x48", "32x32", RovaVideo_H264, false, 2 * kFrames, ROVA_E_END_OF_STREAM},
      {"Grows", kH264, kH264, "32x32", "64x48", RovaVideo_H264, false, kFrames, ROVA_E_NOT_SUPPORTED},
      {"DepthChanges", Hevc("yuv420p"), Hevc("yuv420p10le"), "64x48", "64x48", RovaVideo_Hevc, false, kFrames,
       ROVA_E_NOT_SUPPORTED},
      {"ChromaChanges", Hevc("yuv420p"), Hevc("yuv422p"), "64x48", "64x48", RovaVideo_Hevc, false, kFrames,
       ROVA_E_NOT_SUPPORTED},
      {"DriverRefuses", kH264, kH264, "64x48", "32x32", RovaVideo_H264, true, kFrames, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = Clip(c.firstOptions, c.firstSize);
    const auto second = Clip(c.secondOptions, c.secondSize);
    platform::hw::EmulatedNvdecSettings settings;
    settings.refuseReconfigure = c.refuseReconfigure;
    const EmulatedGpuScope gpu(settings);
    const auto source = MakeSource(Joined(first, second));
    ComPtr<IMCLLVideoDecoder> decoder;
    const std::uint32_t width = c.firstSize == "64x48" ? 64 : 32;
    const std::uint32_t height = c.firstSize == "64x48" ? 48 : 32;
    ASSERT_EQ(MakeDecoder(c.formatCode, source.Get(), logger_.Get(), decoder, nullptr, StreamFormat(width, height)),
              S_OK);
    const auto frame = MakeFrame(decoder.Get());
    std::vector<Bytes> lumas;
    HRESULT end = S_OK;
    while ((end = decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get())) == S_OK && lumas.size() <= 2 * kFrames) {
      const Bytes packed = PackedPlanes(frame.Get());
      lumas.emplace_back(packed.begin(), packed.begin() + width * height);
    }
    // Pictures of the first sequence still held at the change may go with
    // the failing packet; none of the second sequence comes out.
    EXPECT_LE(lumas.size(), c.pictures);
    EXPECT_GE(lumas.size(), c.pictures - 2);
    EXPECT_EQ(end, c.end);
    if (c.end != ROVA_E_END_OF_STREAM || lumas.size() != 2 * kFrames) continue;
    // The later, smaller pictures come out scaled to the first size (the
    // scalers may round differently), not drawn into a corner of it.
    const std::string clip = folder_.File("clip" + std::to_string(clips_ - 1) + ".ts").string();
    const std::string raw = folder_.File("scaled.yuv").string();
    ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-vf",
                          "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=bilinear",
                          "-pix_fmt", "yuv420p", "-f", "rawvideo", raw})
                  .exitCode,
              0);
    const auto expected = RawPictures(raw, width * height * 3 / 2);
    ASSERT_EQ(expected.size(), kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
      long difference = 0;
      for (std::size_t k = 0; k < lumas[kFrames + i].size(); ++k)
        difference += std::abs(expected[i][k] - lumas[kFrames + i][k]);
      EXPECT_LT(difference / static_cast<long>(lumas[kFrames + i].size()), 2) << "picture " << kFrames + i;
    }
  }
}

// The first picture after a seek that already lies past the target stands
// in for it, stamped with the target's time.
TEST_F(NvDecEmulated, PicturePastTheTargetTakesTheTargetsTime) {
  const auto packets = Clip(kH264);
  const EmulatedGpuScope gpu;
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  const auto frame = MakeFrame(decoder.Get());
  INT64 first = INT64_MAX;
  for (const auto& packet : packets) first = std::min(first, packet.time);
  const INT64 target = first - kFrameTicks;
  EXPECT_EQ(decoder->GetTargetVideoFrame(target, 5, VideoFourCC_NV12, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), target);

  // Within the stream the picture at the target is the one written.
  ASSERT_EQ(decoder->Flush(), S_OK);
  source->Rewind(0);
  EXPECT_EQ(decoder->GetTargetVideoFrame(first + 3 * kFrameTicks, 10, VideoFourCC_NV12, frame.Get()), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), first + 3 * kFrameTicks);
}

// A picture whose frame cannot take its time, or has no user data to take
// it, would pass for the one read into the frame before: it is not answered
// as written.
TEST_F(NvDecEmulated, PictureWhoseFrameCannotTakeItsTimeIsNotWritten) {
  const auto packets = Clip(kH264);
  const EmulatedGpuScope gpu;
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  const auto frame = MakeFrame(decoder.Get());
  const ComPtr<IRovaVideoFrame> keeping(new FrameKeepingItsTime(frame));
  EXPECT_TRUE(FAILED(decoder->GetNextVideoFrame(VideoFourCC_NV12, keeping.Get())));
  const ComPtr<IRovaVideoFrame> bare(new FrameWithoutUserData(frame));
  EXPECT_TRUE(FAILED(decoder->GetNextVideoFrame(VideoFourCC_NV12, bare.Get())));
  EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), S_OK);
}

// A stream that gives no picture fails at the packet that reaches the
// limit, which is read but never fed.
TEST_F(NvDecEmulated, StreamWithoutPictureFailsAtThePacketLimit) {
  const EmulatedGpuScope gpu;
  std::vector<SourcePacket> junk(CNvDecBridge::kPacketsWithoutPicture + 10,
                                 SourcePacket{{0x00, 0x00, 0x00, 0x01, 0x0C, 0xFF, 0xFF, 0x80}, 0});
  const auto source = MakeSource(std::move(junk));
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  EXPECT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, nullptr), ROVA_E_NOT_SUPPORTED);
  EXPECT_EQ(source->Reads(), CNvDecBridge::kPacketsWithoutPicture);
}

// After a flush the decoder starts again from clean, and a texture frame
// takes the same picture as system memory.
TEST_F(NvDecEmulated, FlushStartsAgainAndTexturesTakeThePicture) {
  const auto packets = Clip(Hevc("yuv420p"));
  const EmulatedGpuScope gpu;
  const auto source = MakeSource(packets);
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_Hevc, source.Get(), logger_.Get(), decoder, device.Get()), S_OK);
  const auto memoryFrame = MakeFrame(decoder.Get());
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, memoryFrame.Get()), S_OK);
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, memoryFrame.Get()), S_OK);
  ASSERT_EQ(decoder->Flush(), S_OK);
  source->Rewind(0);
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, memoryFrame.Get()), S_OK);
  const Bytes packed = PackedPlanes(memoryFrame.Get(), 1);
  EXPECT_EQ(Md5Hex(packed), FrameMd5s(folder_.File("clip0.ts").string(), "nv12").front());

  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  ASSERT_EQ(decoder->Flush(), S_OK);
  source->Rewind(0);
  ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, texture.Get()), S_OK);
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
  ASSERT_TRUE(raw);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  Bytes textureLuma;
  for (int row = 0; row < 48; ++row)
    textureLuma.insert(textureLuma.end(), pixels + row * pitch, pixels + row * pitch + 64);
  raw->Unlock();
  EXPECT_EQ(textureLuma, Bytes(packed.begin(), packed.begin() + 64 * 48));
}

}  // namespace
