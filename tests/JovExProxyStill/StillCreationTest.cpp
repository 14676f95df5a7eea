/*
 * Checks the steps below the dialog: reading one frame of a recording, writing it in each still
 * format, and moving masks from the proxy's picture to the original's. The reader decodes a frame
 * in the pixel format that the still type asks for, and the writer gets that frame with its format
 * and the same type. Both report a failure through a reason that selects the user's message. The
 * written files are judged by ffprobe, and the mask cases are pure arithmetic without files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "JovExProxyStill/stillcreate/StillCreation.h"
#include "common/log/RovaLoggerHelper.h"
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
  // ffprobe ends its line with a newline, which would spoil the comparison of whole strings, so
  // line ends are cut off.
  std::string text = result.output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class StillCreationTest : public testing::Test {
 protected:
  // The recording has ten frames, so frame 3 exists and frame 500 does not.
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
  // A probed text that ends in a comma is compared only as a prefix, leaving the pixel format
  // open; the others must match in full. Types 4 to 6 carry "-0001" after the still's name.
  const Case cases[] = {
      {0, "m 1.bmp", "bmp,640,360,"},
      {1, "m 1.jpg", "mjpeg,640,360,"},
      {2, "m 1.tiff", "tiff,640,360,"},
      {3, "m 1.png", "png,640,360,rgba"},
      {4, "m 1-0001.jpg", "mjpeg,640,360,"},
      {5, "m 1-0001.tiff", "tiff,640,360,rgba64le"},
      {6, "m 1-0001.png", "png,640,360,rgb48be"},
  };
  // One reader serves all the types, so the same recording is read repeatedly while the requested
  // pixel format may change.
  StillFrameReader reader(logger_.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::optional<StillFileType> type = StillFileTypeOf(c.type);
    ASSERT_TRUE(type);
    ComPtr<IRovaVideoFrame> frame;
    ComPtr<IRovaVideoInfo> format;
    UINT reason = 1;
    ASSERT_EQ(reader.Read(Original(), 3, type->readAs, {}, frame, format, reason), S_OK);
    // Only the name "m 1" is taken from the still's path; its .jpg gives way to the type's own
    // extension, as in "m 1.bmp" for type 0.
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

// The two failures must be told apart: a missing file gives the reason for opening, a frame beyond
// the end the one for reading. The same reader is used for both, so a failed open must not prevent
// the next file from opening.
TEST_F(StillCreationTest, AFileThatDoesNotOpenOrAFramePastTheEndNamesItsReason) {
  StillFrameReader reader(logger_.Get());
  ComPtr<IRovaVideoFrame> frame;
  ComPtr<IRovaVideoInfo> format;
  UINT reason = 0;
  EXPECT_EQ(
      reader.Read(platform::WideFromPath(folder_.File("gone.mp4")), 0, VideoFourCC_YUY2, {}, frame, format, reason),
      E_FAIL);
  EXPECT_EQ(reason, kExProxyStillStringCannotOpenVideo);
  EXPECT_EQ(reader.Read(Original(), 500, VideoFourCC_YUY2, {}, frame, format, reason), E_FAIL);
  EXPECT_EQ(reason, kExProxyStillStringCannotReadVideo);
}

// Scaled outward so that no pixel the proxy's mask covers shows on the
// original; corners in any order and edges past the picture are taken as
// the preview takes them.
TEST(StillMasks, EachMaskIsScaledOutwardToWholePixelsAndClippedToTheOriginalsPicture) {
  // endFrame and red get values unlike zero, so the checks at the end can tell that fields outside
  // the rectangle were carried over.
  const auto mask = [](INT x, INT y, INT width, INT height) {
    MASK_INFO m{};
    m.endFrame = 9;
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    m.red = 7;
    return m;
  };
  // The second case shows the rounding: from 3 to 640 wide, the edges 1 and 2 become 213.3 and
  // 426.7, widened to 213 and 427, so the width is 214. In the third, x 50 with width -40 spans 10
  // to 50, the same as the first. In the fourth, x runs from -40 to 80 and is cut to 0 to 80,
  // while y runs from 320 to 400 and is cut at 360. A source size of 0 x 0 means no scaling.
  const struct {
    SIZE from, to;
    MASK_INFO mask;
    std::vector<INT> placed;  // x, y, width, height; empty for none
  } cases[] = {
      {{160, 90}, {640, 360}, mask(10, 10, 40, 30), {40, 40, 160, 120}},
      {{3, 3}, {640, 360}, mask(1, 1, 1, 1), {213, 120, 214, 120}},
      {{160, 90}, {640, 360}, mask(50, 40, -40, -30), {40, 40, 160, 120}},
      {{160, 90}, {640, 360}, mask(-10, 80, 30, 20), {0, 320, 80, 40}},
      {{160, 90}, {640, 360}, mask(170, 0, 10, 10), {}},
      {{0, 0}, {640, 360}, mask(10, 10, 40, 30), {10, 10, 40, 30}},
  };
  for (const auto& c : cases) {
    // The masks travel with the size of the picture they were drawn on, from which the scale to
    // the target is worked out.
    const std::vector<MASK_INFO> placed = MasksOnPicture(StillMasks{{c.mask}, c.from}, c.to);
    SCOPED_TRACE(testing::Message() << c.mask.x << "," << c.mask.y << " of " << c.from.cx);
    if (c.placed.empty()) {
      EXPECT_TRUE(placed.empty());
      continue;
    }
    // Stops the test here if the mask is missing, because the lines below index the first element.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ((std::vector<INT>{placed[0].x, placed[0].y, placed[0].width, placed[0].height}), c.placed);
    EXPECT_EQ(placed[0].endFrame, 9);
    EXPECT_EQ(placed[0].red, 7) << "the rest of the mask is kept";
  }
}

}  // namespace
