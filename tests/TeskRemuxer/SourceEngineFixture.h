#pragma once
// What a source engine's test holds: the suite's sources, made once in a
// folder of their own, an output folder per test, the engine's logger and
// the statuses it sends.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "EngineRun.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

class SourceEngineFixture : public ::testing::Test {
 protected:
  // The suite's SetUpTestSuite makes its sources in here, by name.
  static void MakeSourceFolder() { sources_ = std::make_unique<TemporaryFolder>(); }
  static void TearDownTestSuite() { sources_.reset(); }
  static std::string Path(const std::string& name) { return (sources_->Path() / name).string(); }

  // The sources both MP4-family engines read: avc-aac.mp4, H.264 with B
  // pictures and a key picture every second, and AAC, 6 s; its sound alone,
  // sound.m4a; hevc.mp4; and twos.mov, H.264 with big-endian 16-bit PCM.
  static void MakeMp4FamilySources() {
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=6:size=320x240:rate=25", "-f", "lavfi", "-i",
                                  "sine=frequency=440:duration=6:sample_rate=48000", "-c:v", "libx264", "-preset",
                                  "veryfast", "-bf", "2", "-g", "25", "-c:a", "aac", Path("avc-aac.mp4")}));
    ASSERT_TRUE(RunFfmpegQuietly({"-i", Path("avc-aac.mp4"), "-vn", "-c", "copy", Path("sound.m4a")}));
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=3:size=320x240:rate=25", "-c:v", "libx265",
                                  "-x265-params", "log-level=error:keyint=25", "-tag:v", "hvc1", Path("hevc.mp4")}));
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=3:size=320x240:rate=25", "-f", "lavfi", "-i",
                                  "sine=frequency=440:duration=3:sample_rate=48000", "-c:v", "libx264", "-g", "25",
                                  "-c:a", "pcm_s16be", Path("twos.mov")}));
  }

  // source remuxed into output in the test's folder, with the engine's
  // logger.
  RemuxEngineSettings BaseSettings(const std::string& source, const std::string& output) {
    RemuxEngineSettings settings;
    settings.logger = platform::ComPtr<ITeskLogger>(logger_.Get());
    settings.sourcePath = platform::Utf8ToWide(source);
    settings.outputPath = platform::WideFromPath(folder_.File(output));
    return settings;
  }

  // The same, with an MP4 parameter set asking for the multiplexer type.
  RemuxEngineSettings Mp4Settings(const std::string& source, const std::string& output, INT multiplexerType) {
    RemuxEngineSettings settings = BaseSettings(source, output);
    auto mp4 = std::make_shared<TeskMp4ContainerParam>();
    mp4->MultiplexerType = multiplexerType;
    settings.mp4Param = mp4;
    return settings;
  }

  // The engine create made, its statuses recorded.
  template <class Create>
  platform::ComPtr<ITeskFileRemuxerEngine> MakeWith(Create create) {
    platform::ComPtr<ITeskFileRemuxerEngine> engine;
    EXPECT_EQ(create(engine.ReleaseAndGetAddressOf()), S_OK);
    if (engine) recorder_.Attach(engine.Get());
    return engine;
  }

  // Runs the engine to its end; the one file it wrote.
  std::string RunToEnd(ITeskFileRemuxerEngine* engine, INT expectedState = TeskRemuxerEngineState_Done) {
    EXPECT_EQ(engine->Start(), S_OK);
    EXPECT_TRUE(WaitForEnd(engine));
    EXPECT_EQ(engine->GetState(), expectedState);
    const auto files = OutputFiles(engine);
    return files.size() == 1 ? platform::WideToUtf8(files[0]) : std::string();
  }

  // Stops engine after delay into its run: it ends done or aborted, with
  // that state's status last and none sent after the final state.
  void ExpectStopEndsTheRun(ITeskFileRemuxerEngine* engine, std::chrono::microseconds delay) {
    ASSERT_EQ(engine->Start(), S_OK);
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(engine->Stop(), S_OK);
    const INT state = engine->GetState();
    ASSERT_TRUE(state == TeskRemuxerEngineState_Aborted || state == TeskRemuxerEngineState_Done) << state;
    const auto statuses = recorder_.Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, state == TeskRemuxerEngineState_Done ? TeskRemuxerEngineStatus_RemuxDone
                                                                           : TeskRemuxerEngineStatus_RemuxAbort);
    for (const EngineStatus& seen : statuses) ASSERT_LT(seen.stateDuring, 3) << "status after the final state";
  }

  static inline std::unique_ptr<TemporaryFolder> sources_;
  TemporaryFolder folder_;
  platform::ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  StatusRecorder recorder_;
};
