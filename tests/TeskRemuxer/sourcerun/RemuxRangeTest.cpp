// Which pictures and audio frames a remux between IN and OUT keeps and
// shows: every picture shown from IN up to OUT and none after, whatever the
// order the pictures are coded in, read back with ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "TeskRemuxer/mp4source/CMp4FileSourceEngine.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/Mp4TopBoxes.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/TestName.h"

namespace {

using platform::ComPtr;

constexpr INT64 kTicksPerPicture = 27'000'000 / 25;

// The source picture numbers of decoded pictures, -1 for one not found.
std::vector<int> SourceNumbers(const std::vector<std::string>& decoded, const std::vector<std::string>& source) {
  std::vector<int> numbers;
  for (const std::string& hash : decoded) {
    const auto found = std::find(source.begin(), source.end(), hash);
    numbers.push_back(found == source.end() ? -1 : static_cast<int>(found - source.begin()));
  }
  return numbers;
}

std::string Listed(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += std::to_string(n) + " ";
  return text;
}

class RemuxRangeTest : public ::testing::Test {
 protected:
  RemuxEngineSettings Settings(const std::string& source, const std::string& output, INT multiplexerType) {
    RemuxEngineSettings settings;
    settings.logger = ComPtr<ITeskLogger>(logger_.Get());
    settings.sourcePath = platform::Utf8ToWide(source);
    settings.outputPath = platform::WideFromPath(folder_.File(output));
    if (output.ends_with(".m2ts")) {
      settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
    } else {
      auto mp4 = std::make_shared<TeskMp4ContainerParam>();
      mp4->MultiplexerType = multiplexerType;
      settings.mp4Param = mp4;
    }
    return settings;
  }

  // The one file of a run that ended done.
  std::string RunToFile(const RemuxEngineSettings& settings) {
    ComPtr<ITeskFileRemuxerEngine> engine;
    const bool mp4 = settings.sourcePath.ends_with(L".mp4");
    EXPECT_EQ(mp4 ? CreateMp4FileSourceEngine(settings, engine.ReleaseAndGetAddressOf())
                  : CreateMp2FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()),
              S_OK);
    if (!engine) return {};
    EXPECT_EQ(engine->Start(), S_OK);
    EXPECT_TRUE(WaitForEnd(engine.Get()));
    EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    const auto files = OutputFiles(engine.Get());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : platform::WideToUtf8(files[0]);
  }

  TemporaryFolder folder_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
};

// A source remuxed to an MP4 between IN and OUT.
struct OutCase {
  const char* name;
  std::vector<std::string> video;
  const char* output;
  INT multiplexerType;
  // The index in front, and a sound track that must end at OUT too.
  bool fastStartWithSound;
  // The source's container: "mpegts" or "mp4".
  const char* source = "mpegts";
};

void PrintTo(const OutCase& test, std::ostream* out) { *out << test.name; }

class RemuxToOutTest : public RemuxRangeTest, public testing::WithParamInterface<OutCase> {};

// Pictures 95 to 214 of a 25 pictures/s source with B pictures, cut with
// IN at picture 95 and OUT at picture 215: the MP4 decodes whole, shows
// exactly those pictures and lasts until OUT, its sound too, although the
// references that the pictures before OUT need are written past it.
TEST_P(RemuxToOutTest, ShowsEveryPictureBeforeOutAndNoneAfter) {
  constexpr int kIn = 95;
  constexpr int kOut = 215;
  const OutCase& test = GetParam();
  const std::string source =
      folder_.File(std::string(test.output) + (test.source == std::string("mp4") ? ".mp4" : ".ts")).string();
  std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=duration=10:size=320x240:rate=25"};
  if (test.fastStartWithSound) arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=duration=10"});
  arguments.insert(arguments.end(), test.video.begin(), test.video.end());
  if (test.fastStartWithSound) arguments.insert(arguments.end(), {"-c:a", "aac"});
  arguments.insert(arguments.end(), {"-f", test.source, source});
  ASSERT_TRUE(RunFfmpegQuietly(arguments));
  RemuxEngineSettings settings = Settings(source, test.output, test.multiplexerType);
  auto mp4 = std::make_shared<TeskMp4ContainerParam>(*settings.mp4Param);
  mp4->bFastStartMoov = test.fastStartWithSound ? 1 : 0;
  settings.mp4Param = mp4;
  settings.in = kIn * kTicksPerPicture;
  settings.out = kOut * kTicksPerPicture;
  const std::string output = RunToFile(settings);
  ASSERT_FALSE(output.empty());
  const ProgramResult decoded = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", output, "-f", "null", "-"});
  EXPECT_EQ(decoded.exitCode, 0);
  EXPECT_EQ(decoded.errors, "");
  const std::vector<int> shown = SourceNumbers(VideoPacketHashes(output), VideoPacketHashes(source));
  std::vector<int> wanted;
  for (int n = kIn; n < kOut; ++n) wanted.push_back(n);
  EXPECT_EQ(Listed(shown), Listed(wanted));
  const std::vector<std::string> duration = Lines(Probe(output, "v", "format=duration"));
  ASSERT_EQ(duration.size(), 1u);
  EXPECT_NEAR(std::stod(duration[0]), (kOut - kIn) / 25.0, 0.0011);
  if (test.fastStartWithSound) {
    EXPECT_LT(ReadAll(output).find("moov"), ReadAll(output).find("mdat"));
    ASSERT_EQ(Lines(Probe(output, "a", "stream=index")).size(), 1u);
  }
  if (test.fastStartWithSound && test.multiplexerType == 1) {
    // The room kept for the index, which it shares with the filler after
    // it, is sized by the section's pictures: the library's 64 KiB extra,
    // 72 bytes a picture and 2 KiB.
    const std::uint64_t room = 0x10000 + 72 * (kOut - kIn) + 2048;
    std::uint64_t kept = 0;
    for (const Mp4TopBox& box : Mp4TopBoxes(ReadAll(output)))
      if (box.type == "moov" || box.type == "skip") kept += box.size;
    EXPECT_LE(kept, room);
  }
}

const std::vector<std::string> kH264{"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "48"};

INSTANTIATE_TEST_SUITE_P(
    Sources, RemuxToOutTest,
    testing::Values(
        OutCase{"h264 to mp4 through the library",
                {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "48"},
                "h264.mp4",
                1,
                false},
        OutCase{"h264 to mp4 through the codec sdk", kH264, "h264-sdk.mp4", 0, false},
        OutCase{"mpeg2 to mp4", {"-c:v", "mpeg2video", "-bf", "2", "-g", "15", "-q:v", "4"}, "mpeg2.mp4", 0, false},
        OutCase{"10-bit hevc to mp4",
                {"-c:v", "libx265", "-pix_fmt", "yuv420p10le", "-preset", "ultrafast", "-x265-params",
                 "bframes=3:keyint=48:log-level=error"},
                "hevc.mp4",
                0,
                false},
        OutCase{"h264 with sound to a fast-start mp4 through the library", kH264, "h264-sound.mp4", 1, true},
        OutCase{"h264 with sound to a fast-start mp4 through the codec sdk", kH264, "h264-sdk-sound.mp4", 0, true},
        OutCase{"h264 with sound from an mp4 through the library", kH264, "h264-from-mp4.mp4", 1, true, "mp4"},
        OutCase{"h264 with sound from an mp4 through the codec sdk", kH264, "h264-sdk-from-mp4.mp4", 0, true, "mp4"}),
    [](const testing::TestParamInfo<OutCase>& test) { return TestNameOf(test.param.name); });

// IN falls inside a group of pictures: the decoded MP4 shows the source's
// pictures from IN on, none before it although the copy starts at the key
// picture before IN, and its sound starts with them.
TEST_F(RemuxRangeTest, ShowsThePicturesFromInOn) {
  struct Case {
    const char* name;
    std::vector<std::string> video;
    const char* output;
    INT multiplexerType;
  };
  const std::vector<std::string> h264{
      "-c:v", "libx264", "-preset", "veryfast",     "-bf",
      "3",    "-g",      "12",      "-x264-params", "b-adapt=0:b-pyramid=normal:scenecut=0"};
  const Case cases[] = {
      {"h264 through the library", h264, "h264.mp4", 1},
      {"h264 through the codec sdk", h264, "h264-sdk.mp4", 0},
      {"mpeg2 through the codec sdk", {"-c:v", "mpeg2video", "-bf", "3", "-g", "12", "-q:v", "4"}, "mpeg2.mp4", 0},
  };
  constexpr int kIn = 13;
  constexpr int kOut = 40;
  constexpr int kGroup = 12;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string source = folder_.File(std::string(test.output) + ".ts").string();
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=duration=4:size=320x240:rate=25",
                                       "-f", "lavfi", "-i", "sine=frequency=440:duration=4"};
    arguments.insert(arguments.end(), test.video.begin(), test.video.end());
    arguments.insert(arguments.end(), {"-c:a", "aac", "-f", "mpegts", source});
    ASSERT_TRUE(RunFfmpegQuietly(arguments));
    RemuxEngineSettings settings = Settings(source, test.output, test.multiplexerType);
    settings.in = kIn * kTicksPerPicture;
    settings.out = kOut * kTicksPerPicture;
    const std::string output = RunToFile(settings);
    ASSERT_FALSE(output.empty());
    std::vector<int> shown = SourceNumbers(VideoPacketHashes(output), VideoPacketHashes(source));
    std::vector<int> wanted;
    for (int n = kIn; n < kIn + kGroup; ++n) wanted.push_back(n);
    shown.resize(std::min(shown.size(), wanted.size()));
    EXPECT_EQ(Listed(shown), Listed(wanted));
    const std::vector<std::string> firstVideo = Lines(Probe(output, "v", "frame=pts_time"));
    const std::vector<std::string> firstAudio = Lines(Probe(output, "a", "frame=pts_time"));
    ASSERT_FALSE(firstVideo.empty());
    ASSERT_FALSE(firstAudio.empty());
    EXPECT_NEAR(std::stod(firstAudio.front()), std::stod(firstVideo.front()), 0.03);
  }
}

// OUT right after a run of B pictures whose later reference is shown at
// OUT: a transport stream, which cannot hide a picture, keeps that reference,
// so that every picture from IN up to OUT decodes as in the source and only
// the reference follows them.
TEST_F(RemuxRangeTest, TransportStreamKeepsTheReferencesOfThePicturesBeforeOut) {
  struct Case {
    const char* name;
    std::vector<std::string> video;
  };
  const Case cases[] = {
      {"h264 with a b-pyramid",
       {"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "12", "-x264-params",
        "b-adapt=0:b-pyramid=normal:scenecut=0"}},
      {"mpeg2", {"-c:v", "mpeg2video", "-bf", "3", "-g", "12", "-q:v", "4"}},
  };
  constexpr int kIn = 13;
  constexpr int kOut = 40;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string source = folder_.File("source.ts").string();
    std::vector<std::string> arguments{"-y", "-f", "lavfi", "-i", "testsrc2=duration=4:size=320x240:rate=25"};
    arguments.insert(arguments.end(), test.video.begin(), test.video.end());
    arguments.insert(arguments.end(), {"-f", "mpegts", source});
    ASSERT_TRUE(RunFfmpegQuietly(arguments));
    RemuxEngineSettings settings = Settings(source, std::string(test.name) + ".m2ts", 0);
    settings.in = kIn * kTicksPerPicture;
    settings.out = kOut * kTicksPerPicture;
    const std::string output = RunToFile(settings);
    ASSERT_FALSE(output.empty());
    std::vector<int> shown = SourceNumbers(VideoPacketHashes(output), VideoPacketHashes(source));
    const auto in = std::find(shown.begin(), shown.end(), kIn);
    ASSERT_NE(in, shown.end()) << Listed(shown);
    shown.erase(shown.begin(), in);
    std::vector<int> wanted;
    for (int n = kIn; n <= kOut; ++n) wanted.push_back(n);
    EXPECT_EQ(Listed(shown), Listed(wanted));
  }
}

}  // namespace
