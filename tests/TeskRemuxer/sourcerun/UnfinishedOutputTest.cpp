// A remux run that does not end well, stopped or with its source cut,
// leaves nothing under its output's name nor beside it, whichever
// multiplexer writes the output, and an old file of that name stays as it
// was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

const std::string kOld = "the recording that was there before";

// Sorted because a directory is listed in no fixed order. A name that starts with a dot comes
// before one that starts with a letter, which the check of the part file relies on.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// One way of writing the output. The last two fields count only when transportStream is false.
struct Output {
  const char* what;
  const char* name;
  bool transportStream;
  INT multiplexerType;
  INT fastStart;
};

// How the run is kept from finishing: Stopped pauses it on its way and then stops it, which ends
// in Aborted; SourceCut makes the server drop connections, which ends in Error.
enum class End { Stopped, SourceCut };

// The source is encoded once for the suite and only read afterwards; whatever a run may change
// lies in a folder of its own.
class UnfinishedOutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Must come before the encoding, because SourcePath() reads through this pointer.
    sources_ = new TemporaryFolder;
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=6:size=320x240:rate=25", "-f", "lavfi", "-i",
                                  "sine=frequency=440:duration=6:sample_rate=48000", "-c:v", "libx264", "-g", "25",
                                  "-preset", "veryfast", "-c:a", "aac", "-f", "mpegts", SourcePath()}));
  }
  static void TearDownTestSuite() {
    delete sources_;
    sources_ = nullptr;
  }
  static std::string SourcePath() { return (sources_->Path() / "source.ts").string(); }

  static TemporaryFolder* sources_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
};

TemporaryFolder* UnfinishedOutputTest::sources_ = nullptr;

// Four outputs, two ways to end and a free or taken name make sixteen runs, each with its own
// server, folder and engine.
TEST_F(UnfinishedOutputTest, AStoppedOrCutRunLeavesNoFileAndKeepsTheOldOne) {
  const Output outputs[] = {
      {"multiplexer library MP4", "out.mp4", false, 1, 0},
      {"codec SDK MP4", "out.mp4", false, 0, 0},
      {"codec SDK MP4 with the index in front", "out.mp4", false, 0, 1},
      {"transport stream", "out.m2ts", true, 0, 0},
  };
  const std::string body = ReadWholeFile(SourcePath());
  for (const Output& output : outputs) {
    for (const End end : {End::Stopped, End::SourceCut}) {
      for (const bool old : {false, true}) {
        SCOPED_TRACE(std::string(output.what) + (end == End::Stopped ? ", stopped" : ", source cut") +
                     (old ? ", over an old file" : ", to a free name"));
        // A new folder for each run, so that the listings below hold nothing but this run's names.
        TemporaryFolder folder;
        const std::filesystem::path target = folder.File(output.name);
        if (old) std::ofstream(target, std::ios::binary) << kOld;

        LoopbackHttpServer::Behaviour behaviour;
        behaviour.replyLimit = 64 * 1024;  // many requests, so that the cut meets one
        LoopbackHttpServer server(body, behaviour);
        RemuxEngineSettings settings;
        settings.logger = ComPtr<ITeskLogger>(logger_.Get());
        settings.sourcePath = platform::Utf8ToWide(server.Url("/source.ts"));
        settings.outputPath = platform::WideFromPath(target);
        settings.overwrite = old ? 1 : 0;
        if (output.transportStream) {
          settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
        } else {
          auto mp4 = std::make_shared<TeskMp4ContainerParam>();
          mp4->MultiplexerType = output.multiplexerType;
          mp4->bFastStartMoov = output.fastStart;
          settings.mp4Param = mp4;
        }
        ComPtr<ITeskFileRemuxerEngine> engine;
        ASSERT_EQ(CreateMp2FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
        StatusRecorder recorder;
        recorder.Attach(engine.Get());

        if (end == End::SourceCut) {
          // Set before the start, so no request can get ahead of it. From the middle of the body
          // on, the source can no longer be read to its end.
          server.DropConnectionsFrom(body.size() / 2);
          ASSERT_EQ(engine->Start(), S_OK);
          ASSERT_TRUE(WaitForEnd(engine.Get()));
          EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Error);
        } else {
          // Held at a tenth, so the stop surely meets a file half written.
          recorder.SetHook(
              [](void* user, const EngineStatus& status) {
                // At least 100 rather than exactly 100, since a progress report may step over that
                // value.
                if (status.status == TeskRemuxerEngineStatus_RemuxProgress && status.value >= 100) {
                  EXPECT_EQ(static_cast<ITeskFileRemuxerEngine*>(user)->Pause(), S_OK);
                }
              },
              engine.Get());
          ASSERT_EQ(engine->Start(), S_OK);
          // The pause is asked for from the status hook while the run is under way. Only once the
          // state is reached does the folder hold still enough to be listed.
          ASSERT_TRUE(WaitForState(engine.Get(), TeskRemuxerEngineState_Paused));
          const std::vector<std::string> names = Names(folder.Path());
          // Two names even without an old file: the target then already exists, but empty, while
          // the data goes into the part file.
          EXPECT_EQ(names.size(), 2u) << "the name and the file written beside it";
          // A search backwards from position 0 can match only at the start, so this tests the
          // prefix, such as .out.mp4.part-, and leaves the rest of the name open.
          EXPECT_EQ(names.front().rfind(std::string(".") + output.name + ".part-", 0), 0u) << names.front();
          EXPECT_EQ(ReadWholeFile(target), old ? kOld : "") << "the name holds no part of the new file";
          ASSERT_EQ(engine->Stop(), S_OK);
          EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Aborted);
        }
        // Let go before the listing, so that the check also covers what releasing the engine does
        // to the files.
        engine.Reset();
        // On a free name the empty file seen during the pause must be gone as well, not just the
        // part file.
        EXPECT_EQ(Names(folder.Path()), old ? std::vector<std::string>{output.name} : std::vector<std::string>{});
        if (old) {
          EXPECT_EQ(ReadWholeFile(target), kOld);
        }
      }
    }
  }
}

}  // namespace
