// The MPEG-2 demuxers hand their video to the hardware decoder the open
// flags name. On the emulated GPU every vendor's decoder reads H.264,
// HEVC and MPEG-2 transport streams through the demuxer picture for
// picture as ffmpeg decodes them, in both addressing modes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "DecodedPictures.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// One decoder choice: the open flag that asks for it and the text its log line must contain, which
// ties a passing run to that decoder.
struct VendorCase {
  const char* name;
  UINT flag;
  const wchar_t* madeLine;  // the decoder's own log line
};

struct CodecCase {
  const char* name;
  std::vector<std::string> encoding;
};

// gtest finds this by argument-dependent lookup through the case types inside the tuple, so it has
// to stay in their namespace.
void PrintTo(const std::tuple<VendorCase, CodecCase>& param, std::ostream* out) {
  *out << std::get<0>(param).name << "/" << std::get<1>(param).name;
}

class Mpeg2HardwareDecoderTest : public testing::TestWithParam<std::tuple<VendorCase, CodecCase>> {
 protected:
  // The variable is set before the body makes any reader and removed after each test, so later
  // tests in the same process don't inherit it.
  void SetUp() override { setenv(platform::hw::kEmulatedGpuVariable, "1", 1); }
  void TearDown() override { unsetenv(platform::hw::kEmulatedGpuVariable); }

  TemporaryFolder folder_;
};

TEST_P(Mpeg2HardwareDecoderTest, ScatteredPicturesMatchFfmpeg) {
  const auto& [vendor, codec] = GetParam();
  const std::string path = folder_.File("clip.ts").string();
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};
  // The codec options go after the input and before the output path, because ffmpeg applies
  // options to the file that follows them.
  arguments.insert(arguments.end(), codec.encoding.begin(), codec.encoding.end());
  arguments.insert(arguments.end(), {"-f", "mpegts", path});
  ASSERT_TRUE(MakeWithFfmpeg(arguments));
  const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
  // Two seconds at 25 pictures a second make 50, so every index used below has a reference hash.
  ASSERT_EQ(hashes.size(), 50u);
  for (const UINT addressing : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(addressing);
    // A fresh logger and reader for each addressing mode: a line logged in the first round can't
    // satisfy the check in the second.
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    ASSERT_EQ(reader->Open(platform::Utf8ToWide(path).c_str(), vendor.flag | addressing, nullptr, nullptr), S_OK);
    // Matching pictures alone wouldn't show which decoder ran, since any correct one gives the
    // same hashes.
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, vendor.madeLine));
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    std::vector<INT> indexes = {0, 1, 2, 3};
    // Adds 4, 7, 10 up to 49, 16 indexes, none a multiple of the 12-picture group length asked of
    // the encoders. The first four stay in order as a sequential start; the rest are shuffled with
    // a fixed seed, so reads jump both forwards and backwards.
    for (INT i = 4; i < 50; i += 3) indexes.push_back(i);
    std::shuffle(indexes.begin() + 4, indexes.end(), std::mt19937(3));
    for (const INT index : indexes) {
      // A failed read ends the test, as the reused frame could still hold the previous picture; a
      // wrong hash is only recorded and the loop goes on.
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes[static_cast<std::size_t>(index)]) << index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Emulated, Mpeg2HardwareDecoderTest,
    testing::Combine(testing::Values(VendorCase{"Nvdec", RovaOpen_Nvdec, L"CNvDecBridge"},
                                     VendorCase{"QuickSync", RovaOpen_QuickSync, L"CQSVDecoder"},
                                     VendorCase{"Amd", RovaOpen_Amf, L"CVCEDecoder"}),
                     testing::Values(CodecCase{"H264",
                                               {"-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p"}},
                                     CodecCase{"Mpeg2", {"-c:v", "mpeg2video", "-g", "12", "-bf", "2"}},
                                     CodecCase{"Hevc",
                                               {"-c:v", "libx265", "-x265-params",
                                                "log-level=error:keyint=12:bframes=2", "-pix_fmt", "yuv420p"}})),
    [](const testing::TestParamInfo<std::tuple<VendorCase, CodecCase>>& param) {
      // Joined without a separator, as in NvdecH264, because gtest parameter names can't contain
      // the slash PrintTo uses.
      return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
    });

}  // namespace
