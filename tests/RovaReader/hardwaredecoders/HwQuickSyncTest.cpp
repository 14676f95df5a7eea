// The Quick Sync decoder and its capability check: on this machine no
// session can be made; on the emulated GPU the decoder's own logic runs
// over real streams: every picture against ffmpeg's decode in the
// surface's own layout and through the converter, the stream format and
// aspect ratio read from the first picture, the bitstream buffer's growth
// and its limit before a header, a stream change, and a flush.

#include <gtest/gtest.h>

#include <cstring>

#include "HwDecoderStreams.h"
#include "RovaReader/hardwaredecoders/CQSVDecChecker.h"
#include "RovaReader/hardwaredecoders/CQSVDecoder.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

HRESULT MakeDecoder(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger,
                    ComPtr<IMCLLVideoDecoder>& decoder,
                    const platform::codecsdk::McVideoFormat& format = StreamFormat()) {
  return CQSVDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), formatCode, &format, 0, nullptr, source, logger);
}

TEST(QuickSyncOnThisMachine, NoSessionCanBeMade) {
  const auto logger = RecordingLogger::Create();
  const auto source = MakeSource({});
  ComPtr<IMCLLVideoDecoder> decoder;
  EXPECT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger.Get(), decoder), ROVA_E_QUICKSYNC_HEADER);
  EXPECT_FALSE(decoder);
  EXPECT_TRUE(logger->Contains(Level::Error, L"MFXVideoSession::InitEx() failed : "));
  EXPECT_TRUE(logger->Contains(Level::Error, L"InitMfxSession() failed : "));

  const auto format = StreamFormat();
  const VideoDecoderRequest request{kVideoFormatHevc,   &format, nullptr,      0,
                                    RovaOpen_QuickSync, nullptr, source.Get(), logger.Get()};
  EXPECT_EQ(CreateVideoDecoder(request, decoder.ReleaseAndGetAddressOf()), ROVA_E_QUICKSYNC_HEADER);

  CQSVDecChecker checker(logger.Get());
  EXPECT_EQ(checker.CheckMpeg2Decode(), E_FAIL);
  EXPECT_EQ(checker.CheckH264Decode(), E_FAIL);
  EXPECT_EQ(checker.CheckHevcDecode(), E_FAIL);
  EXPECT_TRUE(logger->Contains(Level::Error, L"QSV hardware session create failed : "));
}

// A query that only corrects the parameters still counts as support.
TEST(QuickSyncCheckerEmulated, AnswersByTheQuery) {
  struct Case {
    const char* name;
    platform::hw::EmulatedVplSettings settings;
    HRESULT result;
  };
  const Case cases[] = {
      {"Accepted", {}, S_OK},
      {"Corrected", {true, false}, S_OK},
      {"Refused", {false, true}, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EmulatedGpuScope gpu;
    platform::hw::SetEmulatedVplSettings(c.settings);
    const auto logger = RecordingLogger::Create();
    CQSVDecChecker checker(logger.Get());
    EXPECT_EQ(checker.CheckMpeg2Decode(), c.result);
    EXPECT_EQ(checker.CheckH264Decode(), c.result);
    EXPECT_EQ(checker.CheckHevcDecode(), c.result);
    EXPECT_EQ(logger->Contains(Level::Error, L"QSV H.264 decode query failed : -3"), FAILED(c.result));
    platform::hw::SetEmulatedVplSettings({});
  }
}

// Packs ffmpeg's planar pictures the way the packed surface layouts lie.
enum class Packing { None, Y210, Vuya };

std::vector<std::string> PackedMd5s(const std::string& path, Packing packing, int width, int height) {
  const std::string raw = path + ".raw";
  const char* planar = packing == Packing::Y210 ? "yuv422p10le" : "yuv444p";
  if (RunProgram(
          {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-pix_fmt", planar, "-f", "rawvideo", raw})
          .exitCode != 0)
    return {};
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const std::size_t pictureBytes = packing == Packing::Y210 ? (w * h + w * h) * 2 : 3 * w * h;
  std::vector<std::string> md5s;
  for (const Bytes& picture : RawPictures(raw, pictureBytes)) {
    Bytes packed;
    if (packing == Packing::Y210) {
      auto sample = [&](std::size_t offset) {
        std::uint16_t value;
        std::memcpy(&value, picture.data() + 2 * offset, 2);
        return static_cast<std::uint16_t>(value << 6);
      };
      for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
          const std::size_t chroma = w * h + (x % 2) * (w / 2 * h) + y * (w / 2) + x / 2;
          for (const std::uint16_t value : {sample(y * w + x), sample(chroma)}) {
            packed.push_back(static_cast<std::uint8_t>(value & 0xFF));
            packed.push_back(static_cast<std::uint8_t>(value >> 8));
          }
        }
      }
    } else {
      for (std::size_t i = 0; i < w * h; ++i) {
        packed.insert(packed.end(), {picture[2 * w * h + i], picture[w * h + i], picture[i], 0xFF});
      }
    }
    md5s.push_back(Md5Hex(packed));
  }
  return md5s;
}

struct StreamCase {
  const char* name;
  std::vector<std::string> options;
  UINT formatCode;
  // The layout asked for, and the pixel format ffmpeg writes it in (or the
  // packing of ffmpeg's planar pictures).
  UINT fourCC;
  const char* referenceFormat;
  Packing packing;
  INT bytesPerSample;
  FirstPictureFormat format;
};

class QuickSyncEmulatedStreams : public EmulatedStreamTest<StreamCase> {
 protected:
  void SetUp() override {
    path_ = folder_.File("clip.ts").string();
    packets_ = EncodeAndRead(path_, GetParam().options);
    ASSERT_FALSE(packets_.empty());
    reference_ = GetParam().packing == Packing::None ? FrameMd5s(path_, GetParam().referenceFormat)
                                                     : PackedMd5s(path_, GetParam().packing, 64, 48);
    ASSERT_EQ(reference_.size(), kFrames);
  }
};

TEST_P(QuickSyncEmulatedStreams, EveryPictureMatchesFfmpeg) {
  const auto source = MakeSource(packets_);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(GetParam().formatCode, source.Get(), logger_.Get(), decoder), S_OK);
  ExpectEveryPictureAndFormat(decoder.Get(), packets_, reference_, GetParam().fourCC, GetParam().bytesPerSample,
                              GetParam().format);
  EXPECT_TRUE(logger_->Contains(Level::Info, L"PrepareDecoderByParsedHeaderInfo() succeeded"));
}

// Hidden samples are decoded, for the pictures after them, but their own
// pictures are not handed out: the others come as without the flag.
TEST_P(QuickSyncEmulatedStreams, PicturesOfHiddenSamplesAreNotHandedOut) {
  const auto make = [&](IMCLLDemuxerCallback* source) {
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().formatCode, source, logger_.Get(), decoder), S_OK);
    return decoder;
  };
  ExpectPicturesOfHiddenSamplesLeftOut(make, packets_, GetParam().fourCC, GetParam().bytesPerSample);
}

const StreamCase kStreams[] = {
    {"H264", kH264, RovaVideo_H264, VideoFourCC_NV12, "nv12", Packing::None, 1, VideoFourCC_NV12, 8, 1},
    {"Mpeg2",
     {"-c:v", "mpeg2video", "-bf", "2"},
     0x10000001,
     VideoFourCC_NV12,
     "nv12",
     Packing::None,
     1,
     VideoFourCC_NV12,
     8,
     1},
    {"Hevc", Hevc("yuv420p"), RovaVideo_Hevc, VideoFourCC_NV12, "nv12", Packing::None, 1, VideoFourCC_NV12, 8, 1},
    {"HevcTenBits", Hevc("yuv420p10le"), RovaVideo_Hevc, VideoFourCC_P010, "p010le", Packing::None, 2, VideoFourCC_P010,
     10, 1},
    // Through the converter: the surface holds P010.
    {"HevcTenBitsAsP016", Hevc("yuv420p10le"), RovaVideo_Hevc, VideoFourCC_P016, "p016le", Packing::None, 2,
     VideoFourCC_P010, 10, 1},
    {"Hevc422", Hevc("yuv422p"), RovaVideo_Hevc, VideoFourCC_YUY2, "yuyv422", Packing::None, 2, VideoFourCC_YUY2, 8, 2},
    {"Hevc422TenBits", Hevc("yuv422p10le"), RovaVideo_Hevc, VideoFourCC_Y210, "", Packing::Y210, 4, VideoFourCC_Y210,
     10, 2},
    {"Hevc444", Hevc("yuv444p"), RovaVideo_Hevc, VideoFourCC_VUYA, "", Packing::Vuya, 4, VideoFourCC_VUYA, 8, 3},
};

INSTANTIATE_TEST_SUITE_P(Streams, QuickSyncEmulatedStreams, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& param) { return param.param.name; });

class QuickSyncEmulated : public testing::Test {
 protected:
  std::vector<SourcePacket> Clip(const std::vector<std::string>& options, const std::string& size = "64x48",
                                 const std::vector<std::string>& extra = {}) {
    std::vector<std::string> all = options;
    all.insert(all.end(), extra.begin(), extra.end());
    return EncodeAndRead(folder_.File("clip" + std::to_string(clips_++) + ".ts").string(), all, size);
  }

  EmulatedGpuScope gpu_;
  TemporaryFolder folder_;
  int clips_ = 0;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

// The ratio is the picture's size times its sample aspect ratio, except for
// the example sizes of the H.264 table, which take their nominal ratio.
TEST_F(QuickSyncEmulated, DisplayAspectRatioFromTheSampleAspectRatio) {
  struct Case {
    const char* size;
    const char* sar;
    UINT64 ratio;
  };
  const Case cases[] = {
      {"720x576", "16/11", RovaMakePair(16, 9)}, {"720x576", "12/11", RovaMakePair(4, 3)},
      {"704x576", "12/11", RovaMakePair(4, 3)},  {"720x480", "40/33", RovaMakePair(16, 9)},
      {"64x48", "2/1", RovaMakePair(8, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.sar);
    const auto packets = Clip(kH264, c.size, {"-vf", std::string("setsar=") + c.sar, "-frames:v", "2"});
    const auto source = MakeSource(packets);
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(c.size, "%dx%d", &width, &height), 2);
    ComPtr<IMCLLVideoDecoder> decoder;
    ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder,
                          StreamFormat(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))),
              S_OK);
    ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, MakeFrame(decoder.Get()).Get()), S_OK);
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(decoder->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(format->GetDisplayAspectRatio(), c.ratio);
  }
}

// A packet larger than the buffer's free room grows it; the pictures come
// out as before.
TEST_F(QuickSyncEmulated, LargePacketGrowsTheBitstream) {
  auto packets = Clip(kH264);
  // Leading zero bytes before the first start code are part of the stream.
  std::vector<std::uint8_t> large(CQSVDecoder::kBitstreamBytes + 1024, 0);
  large.insert(large.end(), packets.front().data.begin(), packets.front().data.end());
  packets.front().data = std::move(large);
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_NV12, 1);
  EXPECT_EQ(run.md5s, FrameMd5s(folder_.File("clip0.ts").string(), "nv12"));
  EXPECT_TRUE(logger_->Contains(Level::Info, L"extend bitstream buffer. rest size : "));
}

// Without a header every request fails for want of an output surface and
// the next one reads on, but the bytes kept for the header are bounded: a
// stream that shows none by then is refused.
TEST_F(QuickSyncEmulated, BytesWithoutHeaderAreBounded) {
  constexpr std::size_t kPacketBytes = 4 << 20;
  const std::size_t packetsToLimit = CQSVDecoder::kBytesBeforeHeader / kPacketBytes;
  const auto source =
      MakeSource(std::vector<SourcePacket>(2 * packetsToLimit, SourcePacket{Bytes(kPacketBytes, 0), 0}));
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder), S_OK);
  HRESULT hr = E_FAIL;
  std::size_t requests = 0;
  while (hr == E_FAIL && requests < 2 * packetsToLimit) {
    hr = decoder->GetNextVideoFrame(VideoFourCC_NV12, nullptr);
    ++requests;
  }
  EXPECT_EQ(hr, ROVA_E_NOT_SUPPORTED);
  EXPECT_EQ(static_cast<std::size_t>(source->Reads()), packetsToLimit + 1);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"fatal: failed to find output surface"));
  EXPECT_TRUE(logger_->Contains(Level::Error, L"no stream header found in "));
}

// A stream that grows past the size the decoder was prepared for fails the
// request; the pictures before the change come out.
TEST_F(QuickSyncEmulated, IncompatibleStreamChangeFails) {
  const auto small = Clip(kH264, "32x32");
  const auto large = Clip(kH264, "64x48");
  const auto source = MakeSource(Joined(small, large));
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_H264, source.Get(), logger_.Get(), decoder, StreamFormat(32, 32)), S_OK);
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_NV12, 1);
  EXPECT_EQ(run.md5s, FrameMd5s(folder_.File("clip0.ts").string(), "nv12"));
  EXPECT_EQ(run.end, E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"MFX_ERR_INCOMPATIBLE_VIDEO_PARAM : not supported"));
}

// A flush drops what is queued and starts again from an empty bitstream.
TEST_F(QuickSyncEmulated, FlushStartsAgainFromClean) {
  const auto packets = Clip(Hevc("yuv420p"));
  const auto source = MakeSource(packets);
  ComPtr<IMCLLVideoDecoder> decoder;
  ASSERT_EQ(MakeDecoder(RovaVideo_Hevc, source.Get(), logger_.Get(), decoder), S_OK);
  const auto frame = MakeFrame(decoder.Get());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(decoder->GetNextVideoFrame(VideoFourCC_NV12, frame.Get()), S_OK);
  ASSERT_EQ(decoder->Flush(), S_OK);
  source->Rewind(0);
  const DecodeRun run = DecodeAll(decoder.Get(), VideoFourCC_NV12, 1);
  EXPECT_EQ(run.md5s, FrameMd5s(folder_.File("clip0.ts").string(), "nv12"));
  EXPECT_EQ(run.end, ROVA_E_END_OF_STREAM);
}

}  // namespace
