#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "JovExProxyStill/stillcreate/StillCreation.h"
#include "common/RovaLoggerHelper.h"
#include "platform/text/Path.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// What ffprobe sees in the first video stream: "codec,width,height,pix_fmt".
std::string Probe(const std::filesystem::path& file) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=codec_name,width,height,pix_fmt", "-of", "csv=p=0", file.string()});
  std::string text = result.output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class StillCreationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-frames:v", "10", "-c:v",
                                "libx264", "-pix_fmt", "yuv420p", folder_.File("original.mp4").string()}));
    ASSERT_EQ(CreateRovaLoggerHelper(writer_.Get(), logger_.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
    std::filesystem::create_directory(folder_.File("out"));
  }
  std::wstring Original() const { return platform::WideFromPath(folder_.File("original.mp4")); }
  std::wstring Out() const { return platform::WideFromPath(folder_.File("out")); }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  CJovLog log_{writer_.Get()};
  ComPtr<IRovaLogger> logger_;
  ComPtr<IRovaImageEncoder> encoder_;
};

TEST_F(StillCreationTest, EveryStillFormatIsWrittenAtTheRecordingsSizeUnderTheStillsName) {
  struct Case {
    int type;
    const char* file;
    const char* probed;
  };
  const Case cases[] = {
      {0, "m 1.bmp", "bmp,640,360,"},
      {1, "m 1.jpg", "mjpeg,640,360,"},
      {2, "m 1.tiff", "tiff,640,360,"},
      {3, "m 1.png", "png,640,360,rgba"},
      {4, "m 1-0001.jpg", "mjpeg,640,360,"},
      {5, "m 1-0001.tiff", "tiff,640,360,rgba64le"},
      {6, "m 1-0001.png", "png,640,360,rgba64be"},
  };
  StillFrameReader reader(logger_.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::optional<StillFileType> type = StillFileTypeOf(c.type);
    ASSERT_TRUE(type);
    ComPtr<IRovaVideoFrame> frame;
    ComPtr<IRovaVideoInfo> format;
    UINT reason = 1;
    ASSERT_EQ(reader.Read(Original(), 3, type->readAs, frame, format, reason), S_OK);
    ASSERT_EQ(WriteStill(*encoder_, *frame, *format, *type, Out(), L"/proxy stills/m 1.jpg", log_, reason), S_OK);
    EXPECT_EQ(reason, kNoStillFailureText);
    // Without a pixel format the 8-bit layout is the writer's choice.
    const std::string probed = Probe(folder_.File("out") / c.file);
    const std::string expected = c.probed;
    if (expected.back() == ',')
      EXPECT_EQ(probed.rfind(expected, 0), 0u) << probed;
    else
      EXPECT_EQ(probed, expected);
  }
}

TEST_F(StillCreationTest, AFileThatDoesNotOpenOrAFramePastTheEndNamesItsReason) {
  StillFrameReader reader(logger_.Get());
  ComPtr<IRovaVideoFrame> frame;
  ComPtr<IRovaVideoInfo> format;
  UINT reason = 0;
  EXPECT_EQ(reader.Read(platform::WideFromPath(folder_.File("gone.mp4")), 0, VideoFourCC_YUY2, frame, format, reason),
            E_FAIL);
  EXPECT_EQ(reason, kExProxyStillStringCannotOpenVideo);
  EXPECT_EQ(reader.Read(Original(), 500, VideoFourCC_YUY2, frame, format, reason), E_FAIL);
  EXPECT_EQ(reason, kExProxyStillStringCannotReadVideo);
}

}  // namespace
