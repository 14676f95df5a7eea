// A remux split by size: every part begins on a key picture with its own
// time base, decodes on its own, and the parts together hold every picture
// and audio frame of the source.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

TEST(SplitSeamTest, PartsBeginOnKeyPicturesAndLoseNothingAtTheSeams) {
  const TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  // 16 s at 4 Mbit/s asks for about 8 MB, several times the split size set below, and -g 25 puts a
  // key picture at least once a second, so there are places to split.
  ASSERT_TRUE(RunFfmpegQuietly({"-f",   "lavfi",   "-i",      "testsrc2=duration=16:size=640x360:rate=25",
                                "-f",   "lavfi",   "-i",      "sine=frequency=440:duration=16:sample_rate=48000",
                                "-c:v", "libx264", "-preset", "ultrafast",
                                "-bf",  "2",       "-g",      "25",
                                "-b:v", "4M",      "-c:a",    "aac",
                                "-f",   "mpegts",  source}));
  const int pictures = PacketCount(source, "v");
  const int frames = PacketCount(source, "a");
  for (INT multiplexerType : {0, 1}) {
    SCOPED_TRACE(multiplexerType);
    auto logger = RecordingTeskLogger::Create();
    RemuxEngineSettings settings;
    settings.logger = ComPtr<ITeskLogger>(logger.Get());
    settings.sourcePath = platform::Utf8ToWide(source);
    // The type is part of the name, so the second run does not meet the files of the first in the
    // shared folder.
    settings.outputPath = platform::WideFromPath(folder.File("part" + std::to_string(multiplexerType) + ".mp4"));
    auto mp4 = std::make_shared<TeskMp4ContainerParam>();
    mp4->MultiplexerType = multiplexerType;
    settings.mp4Param = mp4;
    ComPtr<ITeskFileRemuxerEngine> engine;
    ASSERT_EQ(CreateMp2FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
    // The split size, 2 MiB, is set before Start so that it holds from the first part on.
    ASSERT_EQ(engine->SetSplitSize(2 * 1024 * 1024), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    const auto files = OutputFiles(engine.Get());
    // With a single part there would be no seam, and the checks below would prove nothing about
    // splitting.
    ASSERT_GE(files.size(), 2u);
    int keptPictures = 0;
    int keptFrames = 0;
    int decoded = 0;
    for (const std::wstring& file : files) {
      const std::string part = platform::WideToUtf8(file);
      SCOPED_TRACE(part);
      const std::vector<std::string> packets = Lines(Probe(part, "v", "packet=dts,flags"));
      ASSERT_FALSE(packets.empty());
      EXPECT_NE(packets.front().find(",K"), std::string::npos) << "the part begins on a key picture";
      // Each line holds the decode time and then the flags; stoll stops at the comma. Times are
      // compared within one part, since each part has its own time base.
      for (std::size_t i = 1; i < packets.size(); ++i)
        EXPECT_LT(std::stoll(packets[i - 1]), std::stoll(packets[i])) << "decode times rise";
      keptPictures += PacketCount(part, "v");
      keptFrames += PacketCount(part, "a");
      // Counted apart from the packets: a picture whose reference went into the previous part
      // would still be a packet here but could not be decoded properly.
      decoded += static_cast<int>(VideoPacketHashes(part).size());
    }
    EXPECT_EQ(keptPictures, pictures);
    EXPECT_EQ(decoded, pictures) << "every picture decodes in its part";
    // A lower bound, unlike the exact picture count: the parts may together hold more audio frames
    // than the source, as when a frame at a seam is in both.
    EXPECT_GE(keptFrames, frames);
  }
}

}  // namespace
