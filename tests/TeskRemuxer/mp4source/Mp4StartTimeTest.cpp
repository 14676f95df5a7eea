// MP4 sources whose time line starts after 0 (made with -copyts, or with
// an offset): the run's in and out lie on that time line, and a whole
// remux keeps every picture and audio frame.

#include <gtest/gtest.h>

#include <string>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "TeskRemuxer/mp4source/CMp4FileSourceEngine.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Builds MP4 sources with ffmpeg whose first timestamps lie after 0, remuxes them and counts the
// packets that come out. Each test makes its source in a temporary folder, hands it to Remux,
// which runs one engine to its end, and checks the output path before probing the file. IN and OUT
// are given in units of 27,000,000 to the second.
constexpr INT64 kSecond = 27'000'000;

// An empty output means that no engine was made or that it listed no file, so check it before
// probing.
struct Made {
  std::string output;
  INT state;
};

Made Remux(const TemporaryFolder& folder, const std::string& source, INT64 in, INT64 out, const std::string& name) {
  auto logger = RecordingTeskLogger::Create();
  RemuxEngineSettings settings;
  settings.logger = ComPtr<ITeskLogger>(logger.Get());
  settings.sourcePath = platform::Utf8ToWide(source);
  settings.outputPath = platform::WideFromPath(folder.File(name));
  settings.mp4Param = std::make_shared<TeskMp4ContainerParam>();
  settings.in = in;
  settings.out = out;
  ComPtr<ITeskFileRemuxerEngine> engine;
  EXPECT_EQ(CreateMp4FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
  // The EXPECT above records a failure but carries on, so this return keeps a null engine from
  // being used.
  if (!engine) return {};
  EXPECT_EQ(engine->Start(), S_OK);
  EXPECT_TRUE(WaitForEnd(engine.Get()));
  const auto files = OutputFiles(engine.Get());
  EXPECT_EQ(files.size(), 1u);
  return {files.empty() ? std::string() : platform::WideToUtf8(files[0]), engine->GetState()};
}

TEST(Mp4StartTimeTest, ATimeLineThatStartsLateIsRemuxedWhole) {
  const TemporaryFolder folder;
  struct Case {
    const char* name;
    const char* seconds;
    std::vector<std::string> timing;
  };
  // The second source runs from 1 s to 1.6 s: a range taken as 0 to its 0.6 s length would end
  // before its first picture.
  const Case cases[] = {
      {"copied times", "5", {"-copyts", "-output_ts_offset", "1.4"}},
      {"a short file starting at 1 s", "0.6", {"-output_ts_offset", "1"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string source = folder.File(std::string(test.name) + ".mp4").string();
    std::vector<std::string> arguments{
        "-f",   "lavfi",   "-i",      std::string("testsrc2=size=320x240:rate=25:duration=") + test.seconds,
        "-f",   "lavfi",   "-i",      std::string("sine=sample_rate=48000:duration=") + test.seconds,
        "-c:v", "libx264", "-preset", "veryfast",
        "-bf",  "2",       "-c:a",    "aac"};
    // ffmpeg applies output options to the file named after them, so the timing goes in before the
    // path.
    arguments.insert(arguments.end(), test.timing.begin(), test.timing.end());
    arguments.push_back(source);
    ASSERT_TRUE(RunFfmpegQuietly(arguments));
    // With -1 for both IN and OUT nothing is cut, so the packet counts must equal the source's.
    const Made made = Remux(folder, source, -1, -1, std::string(test.name) + " out.mp4");
    ASSERT_FALSE(made.output.empty());
    EXPECT_EQ(made.state, TeskRemuxerEngineState_Done);
    EXPECT_EQ(PacketCount(made.output, "v"), PacketCount(source, "v"));
    EXPECT_EQ(PacketCount(made.output, "a"), PacketCount(source, "a"));
  }
}

// IN and OUT count from the first picture, wherever the time line starts.
TEST(Mp4StartTimeTest, InAndOutCountFromTheFirstPicture) {
  const TemporaryFolder folder;
  const std::string source = folder.File("late.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=6", "-c:v", "libx264",
                                "-preset", "veryfast", "-bf", "0", "-g", "25", "-output_ts_offset", "3", source}));
  // The pictures lie at 3 s to 9 s, so IN and OUT mean 4 s and 6 s there, which is 2 s at 25
  // pictures a second. Read as plain timestamps, 1 s to 3 s would end where the pictures begin.
  const Made made = Remux(folder, source, 1 * kSecond, 3 * kSecond, "cut.mp4");
  ASSERT_FALSE(made.output.empty());
  EXPECT_EQ(made.state, TeskRemuxerEngineState_Done);
  // Two seconds from the key picture at IN, none from OUT on.
  EXPECT_EQ(PacketCount(made.output, "v"), 50);
}

}  // namespace
