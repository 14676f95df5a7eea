// The stand-alone recorder frame-rate parser on ffmpeg-made files: the rate
// of the sample index replaces the header's, files without video are
// refused, and a file that is no MP4 does not open.

#include <gtest/gtest.h>

#include "RovaReader/mp4/CVyra1Mp4FrameRateParser.h"
#include "RovaVideoInfo.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Encodes short clips with ffmpeg into a temporary folder, opens each with a fresh
// CVyra1Mp4FrameRateParser, and checks the HRESULT, the optional display rate and, for refused
// files, the log. Make reports whether ffmpeg exited with 0, and the tests assert that first, so a
// failed encode isn't mistaken for a parser result. The path goes last because ffmpeg applies
// options to the output name that follows them.
bool Make(const std::string& path, const std::vector<std::string>& encoding) {
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  arguments.insert(arguments.end(), encoding.begin(), encoding.end());
  arguments.push_back(path);
  return RunProgram(arguments).exitCode == 0;
}

struct RateCase {
  const char* name;
  std::vector<std::string> encoding;
  UINT64 rate;
};

TEST(Mp4RecorderFrameRateParserTest, SampleIndexGivesTheDisplayRate) {
  // In DroppedPictures, setpts leaves picture 24 in slot 24 but moves picture 25 to slot 26, so
  // slot 25 stays empty and the mean falls to 59.94 * 25/26, about 57.6. The passthrough mode
  // keeps ffmpeg from filling the gap with a duplicate, and the timescale of 60000 makes one
  // period exactly 1001 ticks.
  const RateCase cases[] = {
      // Every sample lasts one period.
      {"Equal",
       {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=60000/1001:duration=2", "-c:v", "libx264", "-pix_fmt",
        "yuv420p"},
       RovaMakePair(60000, 1001)},
      // Every 26th picture dropped: the header's mean rate is about 58.
      {"DroppedPictures",
       {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=60000/1001:duration=3", "-vf",
        "setpts='(N+floor(N/25))/(60000/1001)/TB'", "-fps_mode", "passthrough", "-video_track_timescale", "60000",
        "-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p"},
       RovaMakePair(60000, 1001)},
      {"Pal",
       {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p"},
       RovaMakePair(25, 1)},
  };
  TemporaryFolder folder;
  for (const RateCase& test : cases) {
    const std::string path = folder.File(std::string(test.name) + ".mp4").string();
    ASSERT_TRUE(Make(path, test.encoding)) << test.name;
    CVyra1Mp4FrameRateParser parser(nullptr);
    EXPECT_EQ(parser.Open(platform::Utf8ToWide(path).c_str()), S_OK) << test.name;
    // An empty rate has to end the test here, because the next line dereferences it.
    ASSERT_TRUE(parser.DisplayFrameRate()) << test.name;
    EXPECT_EQ(*parser.DisplayFrameRate(), test.rate) << test.name;
    EXPECT_EQ(parser.Close(), S_OK);
  }
}

TEST(Mp4RecorderFrameRateParserTest, AudioOnlyFileHasNoVideoInfo) {
  TemporaryFolder folder;
  const std::string path = folder.File("audio.mp4").string();
  ASSERT_TRUE(Make(path, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"}));
  const auto logger = RecordingLogger::Create();
  CVyra1Mp4FrameRateParser parser(logger.Get());
  EXPECT_EQ(parser.Open(platform::Utf8ToWide(path).c_str()), E_NOTIMPL);
  EXPECT_FALSE(parser.DisplayFrameRate());
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"video info couldn't be found"));
}

TEST(Mp4RecorderFrameRateParserTest, FilesThatAreNoMp4DoNotOpen) {
  TemporaryFolder folder;
  const std::string transport = folder.File("video.ts").string();
  ASSERT_TRUE(Make(transport, {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "libx264"}));
  const auto logger = RecordingLogger::Create();
  // One path is a playable file in another container, the other was never created; both must give
  // the same E_FAIL.
  for (const std::string& path : {transport, folder.File("missing.mp4").string()}) {
    CVyra1Mp4FrameRateParser parser(logger.Get());
    EXPECT_EQ(parser.Open(platform::Utf8ToWide(path).c_str()), E_FAIL) << path;
    EXPECT_FALSE(parser.DisplayFrameRate());
  }
  // Both parsers share the logger, so a message from either one satisfies this check.
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"mp4DemuxOpenW() failed"));
}

}  // namespace
