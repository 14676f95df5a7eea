// The caller's Pause, Resume and Stop racing the copy's run thread near
// its end, many times over: every run ends in one final status sent before
// its final state, nothing after it, and the result list complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "EngineRun.h"
#include "TeskRemuxer/copy/CGenericFileCopyEngine.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

TEST(CopyRaceStressTest, StopPauseAndResumeRaceTheEndOfTheRun) {
  TemporaryFolder folder;
  const auto source = folder.File("source.bin");
  // Four of WriteSourceFile's blocks, 262144 bytes: short enough that the delays below can fall
  // near the end of the copy.
  WriteSourceFile(source, 4 * 65536);
  // The fixed seed repeats the same delays and choices on each run, four draws a round; the thread
  // timing still varies.
  std::mt19937 random(20261218);
  for (int round = 0; round < 1000; ++round) {
    SCOPED_TRACE(round);
    RemuxEngineSettings settings;
    settings.sourcePath = platform::WideFromPath(source);
    settings.outputPath = platform::WideFromPath(folder.File("out.bin"));
    // Each round writes the same output path, so the file of the round before must be replaceable.
    settings.overwrite = 1;
    ComPtr<ITeskFileRemuxerEngine> engine;
    ASSERT_EQ(CreateGenericFileCopyEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
    StatusRecorder recorder;
    recorder.Attach(engine.Get());
    ASSERT_EQ(engine->Start(), S_OK);
    const int delayUs = static_cast<int>(random() % 400);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    if (random() % 2) {
      ASSERT_EQ(engine->Pause(), S_OK);
    }
    if (random() % 2) {
      ASSERT_EQ(engine->Resume(), S_OK);
    }
    const bool stop = random() % 2;
    if (stop) {
      engine->Stop();
    } else {
      // Pause may have been the last call to take effect. Without this Resume a paused run would
      // keep WaitForEnd waiting until its timeout.
      ASSERT_EQ(engine->Resume(), S_OK);
      ASSERT_TRUE(WaitForEnd(engine.Get()));
      // Both branches end in Stop, so the run is over before the recorder goes out of scope, which
      // happens ahead of the engine.
      engine->Stop();
    }
    const INT state = engine->GetState();
    ASSERT_TRUE(state == 3 || state == 5) << state;
    const auto statuses = recorder.Statuses();
    ASSERT_FALSE(statuses.empty());
    // End state 3 must have 8 as its last status, and end state 5 must have 10.
    EXPECT_EQ(statuses.back().status, state == 3 ? 8u : 10u);
    for (const EngineStatus& entry : statuses) {
      EXPECT_LT(entry.stateDuring, 3) << "status " << entry.status << " after the final state";
    }
    // Statuses 8 to 10 are the final ones; exactly one may appear, even when Stop meets a run that
    // is just finishing.
    const auto finals = std::count_if(statuses.begin(), statuses.end(),
                                      [](const EngineStatus& e) { return e.status >= 8 && e.status <= 10; });
    EXPECT_EQ(finals, 1);
    if (state == 3) {
      EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{settings.outputPath});
    }
    // A stopped run may list its file or not, so just the upper bound holds for both end states.
    EXPECT_LE(engine->GetResultOutputFileCount(), 1);
    // EXPECT failures do not leave the loop, so this ends it after the first bad round.
    if (HasFailure()) break;
  }
}

}  // namespace
