// A whole transport stream remuxed: the output holds as many pictures and
// audio frames as ffprobe reads from the source.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "EveryOutputKind.h"
#include "MediaProbe.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

// The source's packet counts are the yardstick for all three outputs. Both must be above zero, or
// an output without a track would match a source in which nothing was found.
void ExpectEveryUnitKept(const TemporaryFolder& folder, const std::string& source) {
  const int pictures = PacketCount(source, "v");
  const int frames = PacketCount(source, "a");
  ASSERT_GT(pictures, 0);
  ASSERT_GT(frames, 0);
  // An ASSERT that fails in here leaves only this lambda, so the remaining output kinds are still
  // run and checked.
  RemuxIntoEveryKind(folder, source, [&](ITeskFileRemuxerEngine* engine, RecordingTeskLogger&) {
    ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    const auto files = OutputFiles(engine);
    ASSERT_EQ(files.size(), 1u);
    const std::string output = platform::WideToUtf8(files[0]);
    EXPECT_EQ(PacketCount(output, "v"), pictures);
    EXPECT_EQ(PacketCount(output, "a"), frames);
    // With B pictures the packets are listed in coding order, not in the order shown. The first
    // and last lines need not hold the earliest and latest times, so the loop looks for both over
    // the whole list.
    const std::vector<std::string> times = Lines(Probe(output, "v", "packet=pts_time"));
    ASSERT_FALSE(times.empty());
    double first = std::stod(times.front());
    double last = first;
    for (const std::string& time : times) {
      first = std::min(first, std::stod(time));
      last = std::max(last, std::stod(time));
    }
    // Only the span is compared, as the output may start at another time than the source. 75
    // pictures at 25 a second span 74 / 25 = 2.96 s from the first start to the last; the
    // tolerance is slightly more than one picture's 0.04 s.
    EXPECT_NEAR(last - first, (pictures - 1) / 25.0, 0.05) << "the pictures keep their times";
  });
}

TEST(SampleCountTest, EveryPictureAndAudioFrameOfAWholeStreamIsKept) {
  const TemporaryFolder folder;
  // The audio begins a frame before the first picture (the encoder's
  // priming) and, in the second source, ends a few frames after the last.
  for (const char* audioSeconds : {"3", "3.1"}) {
    SCOPED_TRACE(audioSeconds);
    // The length is part of the name, so the second round overwrites neither the first source nor
    // its outputs, which share the folder.
    const std::string source = folder.File(std::string("source-") + audioSeconds + ".ts").string();
    ASSERT_TRUE(RunFfmpegQuietly(
        {"-f",   "lavfi",   "-i",      "testsrc2=duration=3:size=320x240:rate=25",
         "-f",   "lavfi",   "-i",      std::string("sine=frequency=440:sample_rate=48000:duration=") + audioSeconds,
         "-c:v", "libx264", "-preset", "veryfast",
         "-bf",  "2",       "-g",      "25",
         "-c:a", "aac",     "-f",      "mpegts",
         source}));
    ExpectEveryUnitKept(folder, source);
  }
}

// The 33-bit clock of the stream wraps to 0 two seconds in.
TEST(SampleCountTest, AClockThatWrapsLosesNothing) {
  const TemporaryFolder folder;
  const std::string source = folder.File("wrap.ts").string();
  // A 33-bit clock at 90 kHz wraps after 2^33 / 90000 = 95443.7 s. The offset of 95441.5 s lies
  // about 2.2 s below that, so a stream of 5 s has pictures and sound on both sides of the wrap.
  ASSERT_TRUE(RunFfmpegQuietly({"-f",
                                "lavfi",
                                "-i",
                                "testsrc2=duration=5:size=320x240:rate=25",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=frequency=440:duration=5:sample_rate=48000",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "veryfast",
                                "-bf",
                                "2",
                                "-g",
                                "25",
                                "-c:a",
                                "aac",
                                "-output_ts_offset",
                                "95441.5",
                                "-f",
                                "mpegts",
                                source}));
  // The 125 pictures must span 124 / 25 = 4.96 s, so a clock jump left in the output's times fails
  // here even when no packet is lost.
  ExpectEveryUnitKept(folder, source);
}

}  // namespace
