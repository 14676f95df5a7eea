// Which video decoder a stream gets for its format and the open flags, and
// that a hardware decoder that cannot be made leaves the stream without a
// decoder instead of falling back to software.

#include <gtest/gtest.h>

#include "PacketSource.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;
using Kind = VideoDecoderKind;

// A row that sets two hardware flags at once fixes their order of preference: NvDec beats
// QuickSync and QuickSync beats Amd. MPEG-4 and motion JPEG go to Media Foundation whether or not
// hardware is asked for.
TEST(VideoDecoderFactoriesTest, ChoiceByFormatAndFlags) {
  struct Case {
    const char* name;
    UINT format;
    UINT flags;
    Kind kind;
  };
  const Case cases[] = {
      {"H264Software", kVideoFormatH264, 0, Kind::Software},
      {"NvdecWinsOverQuickSync", kVideoFormatH264, RovaOpen_Nvdec | RovaOpen_QuickSync, Kind::NvDec},
      {"QuickSyncWinsOverAmd", kVideoFormatHevc, RovaOpen_QuickSync | RovaOpen_Amf, Kind::QuickSync},
      {"Amd", kVideoFormatMpeg2, RovaOpen_Amf, Kind::Amd},
      {"Av1Hardware", kVideoFormatAv1, RovaOpen_HardwareDecoders, Kind::NvDec},
      {"Av1Software", kVideoFormatAv1, RovaOpen_TimeAddressed, Kind::Software},
      {"Mpeg4AlwaysMediaFoundation", kVideoFormatMpeg4, RovaOpen_HardwareDecoders, Kind::MediaFoundation},
      {"MotionJpegAlwaysMediaFoundation", kVideoFormatMotionJpeg, 0, Kind::MediaFoundation},
  };
  for (const Case& c : cases) {
    // The row's name is the only thing that tells a failure apart, since the comparison itself
    // prints just two kinds.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseVideoDecoder(c.format, c.flags), c.kind);
  }
}

class VideoDecoderCreationTest : public testing::Test {
 protected:
  // Builds a request around the fixture's format, packet source and logger. The request points
  // into the fixture, and the tests keep their decoders in local variables, so these are released
  // before the members they were made with.
  HRESULT Create(UINT formatCode, UINT flags, ComPtr<IMCLLVideoDecoder>& decoder) {
    const VideoDecoderRequest request{formatCode, &format_, nullptr, 0, flags, nullptr, source_.Get(), logger_.Get()};
    // Drops whatever the caller's pointer held before the call, so a decoder found there
    // afterwards came from this request.
    return CreateVideoDecoder(request, decoder.ReleaseAndGetAddressOf());
  }

  void SetUp() override {
    format_.width = 320;
    format_.height = 240;
    // The source is given an empty packet list: these tests only create decoders and never decode
    // with them.
    ASSERT_EQ(platform::CreateComObject<PacketSource>(source_.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                      std::vector<SourcePacket>{}, true),
              S_OK);
  }

  platform::codecsdk::McVideoFormat format_{};
  ComPtr<IMCLLDemuxerCallback> source_;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

TEST_F(VideoDecoderCreationTest, HardwareThatIsMissingLeavesTheStreamWithoutDecoder) {
  struct Case {
    UINT flags;
    HRESULT result;
  };
  // Each flag has its own error code, so a row also shows which decoder was tried. The results
  // hold only on a machine where none of the three can be started.
  const Case cases[] = {
      {RovaOpen_Nvdec, ROVA_E_CUDA_INIT}, {RovaOpen_QuickSync, ROVA_E_QUICKSYNC_HEADER}, {RovaOpen_Amf, E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(Create(kVideoFormatH264, c.flags, decoder), c.result);
    // A software fallback would show up here as a decoder that is not null.
    EXPECT_EQ(decoder, nullptr);
  }
}

TEST_F(VideoDecoderCreationTest, SoftwareDecodersOfTheCodecSdk) {
  for (const UINT formatCode : {kVideoFormatMpeg2, kVideoFormatH264, kVideoFormatHevc}) {
    SCOPED_TRACE(formatCode);
    ComPtr<IMCLLVideoDecoder> decoder;
    EXPECT_EQ(Create(formatCode, 0, decoder), S_OK);
    EXPECT_NE(decoder, nullptr);
  }
}

}  // namespace
