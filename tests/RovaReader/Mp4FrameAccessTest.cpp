// Frame-addressed pictures of ffmpeg-made MP4 files against ffmpeg's own
// decode of every picture: random indexes (seeks), runs of neighbours
// (forward decoding), backward steps, and the end of the stream.

#include <gtest/gtest.h>

#include <random>

#include "DecodedPictures.h"
#include "RovaReader/Mp4FrameAccess.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Width and height must match the size in the testsrc2 source of SetUp, because they also set how
// the raw reference file is cut into pictures.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The extension of name picks the container ffmpeg writes, and the part before the first
// underscore becomes the test's name, so that part must differ between cases. The encoding options
// follow the video input on the command line, so they may open with a further input, as the sine
// tone does.
struct FileCase {
  const char* name;
  std::vector<std::string> encoding;
};

const FileCase kFiles[] = {
    {"h264_gop15_bframes.mp4",
     {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2", "-c:v", "libx264", "-g", "15", "-bf", "3", "-c:a",
      "aac"}},
    {"hevc_gop12.mp4", {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=12:bframes=2"}},
};

// Decodes the whole file in one forward pass, so the reference does not depend on seeking. One
// I420 picture takes 320 * 240 * 3 / 2 = 115200 bytes. A failed run gives no pictures, which the
// count check in SetUp catches.
std::vector<Bytes> ReferencePictures(const std::string& path, const std::string& raw) {
  if (RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", raw})
          .exitCode != 0)
    return {};
  return RawPictures(raw, kWidth * kHeight * 3 / 2);
}

class Mp4FrameAccessTest : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    path_ = folder_.File(GetParam().name).string();
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v",
                                          "error",  "-y",       "-f",
                                          "lavfi",  "-i",       "testsrc2=size=320x240:rate=30000/1001:duration=3"};
    arguments.insert(arguments.end(), GetParam().encoding.begin(), GetParam().encoding.end());
    // The output path has to come last, since ffmpeg applies the options before it to that file.
    arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p", path_});
    ASSERT_EQ(RunProgram(arguments).exitCode, 0);
    reference_ = ReferencePictures(path_, folder_.File("reference.yuv").string());
    // Three seconds at 30000/1001 are 89.9 picture intervals, which ffmpeg fills with 90 pictures,
    // so valid indexes run from 0 to 89.
    ASSERT_EQ(reference_.size(), 90u);
    const std::wstring wide = platform::Utf8ToWide(path_);
    ASSERT_EQ(Mp4FrameAccess::Open(wide.c_str(), 0, nullptr, access_), S_OK);
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(access_->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame_.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  }

  // The index must lie within reference_. Comparing inside EXPECT_TRUE makes a mismatch report the
  // index instead of dumping two pictures of 115200 bytes. The same frame_ serves each request, so
  // it still holds the previous picture when the next is asked for.
  void ExpectPicture(INT index) {
    ASSERT_EQ(access_->GetFrame(index, VideoFourCC_I420, frame_.Get()), S_OK) << index;
    EXPECT_TRUE(PackedPlanes(frame_.Get()) == reference_[static_cast<std::size_t>(index)]) << index;
  }

  // Declared first and so destroyed last: the folder outlives access_, which reads a file in it.
  TemporaryFolder folder_;
  std::string path_;
  std::vector<Bytes> reference_;
  std::unique_ptr<Mp4FrameAccess> access_;
  ComPtr<IRovaVideoFrame> frame_;
};

TEST_P(Mp4FrameAccessTest, EveryIndexGivesFfmpegsPicture) {
  EXPECT_EQ(access_->TotalFrames(), 90);
  // The fixed seed repeats the same order of requests on each run, so a failing index can be
  // reproduced.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<INT> index(0, 89);
  for (int request = 0; request < 40; ++request) ExpectPicture(index(random));
  // Runs of neighbours decode forward; steps back and far jumps seek.
  for (const INT at : {10, 11, 12, 13, 5, 6, 89, 0, 1, 2, 30, 60, 59, 88, 89}) ExpectPicture(at);
}

TEST_P(Mp4FrameAccessTest, IndexesBeyondTheStreamFail) {
  EXPECT_EQ(access_->GetFrame(90, VideoFourCC_I420, frame_.Get()), E_FAIL);
  EXPECT_EQ(access_->GetFrame(-1, VideoFourCC_I420, frame_.Get()), E_FAIL);
  // A refused index must not spoil the reader: the last picture is still delivered afterwards.
  ExpectPicture(89);
}

INSTANTIATE_TEST_SUITE_P(Files, Mp4FrameAccessTest, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& param) {
                           // Test names may not contain a dot, so "h264_gop15_bframes.mp4" is cut
                           // to "h264".
                           const std::string name = param.param.name;
                           return name.substr(0, name.find('_'));
                         });

}  // namespace
