// Stop racing the multiplexer library's writer thread and its status
// callbacks, round after round: every put ends, every file closes, and no
// callback reaches a multiplexer that is gone (ASan and TSan watch).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RemuxedUnits.h"
#include "TeskRemuxer/paxmp4/CPaxMp4Multiplexer.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

TEST(PaxMp4StopRaceTest, StopRacesTheWriterThreadFor500Rounds) {
  const TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=1:size=160x120:rate=25", "-c:v", "libx264",
                                "-preset", "ultrafast", "-g", "5", "-f", "mpegts", source}));
  std::vector<RemuxedUnit> units = DemuxRemuxedUnits(source);
  ASSERT_FALSE(units.empty());
  auto logger = RecordingTeskLogger::Create();
  for (int round = 0; round < 500; ++round) {
    // Manual reset keeps the event signalled once set, so a stop is still seen by whoever looks at
    // it later. It is declared before mux, which is given its address, and so outlives it.
    platform::Event stop(platform::Event::ResetMode::Manual);
    platform::ComPtr<ITeskRemuxMultiplexer> mux;
    ASSERT_EQ(CPaxMp4Multiplexer::Create(mux.ReleaseAndGetAddressOf(), &stop, logger.Get()), S_OK);
    TeskMp4ContainerParam container{};
    // Four names are used in turn: round 4 opens race-0.mp4 again, so a file left open by round 0
    // could get in its way.
    const std::wstring path = platform::WideFromPath(folder.File("race-" + std::to_string(round % 4) + ".mp4"));
    ASSERT_EQ(mux->Open(path.c_str(), 0, 1, &container), S_OK);
    RemuxVideoInfo video{};
    video.width = 160;
    video.height = 120;
    video.avgFrameDuration = 400000;
    ASSERT_EQ(mux->AddDemuxVideoInfo(10, &video), S_OK);
    ASSERT_EQ(mux->Start(), S_OK);
    std::atomic<bool> finished{false};
    std::thread feeder([&] {
      for (const RemuxedUnit& unit : units) {
        SAMPLE_INFO sample{};
        // Times are taken from the first unit, so the feed starts at 0.
        sample.rtStart = unit.start - units[0].start;
        sample.bTimeValid = 1;
        const HRESULT hr = mux->SetVideoEsBuffer(&sample, unit.data.data(), static_cast<UINT>(unit.data.size()), 0);
        // A put that fails after the stop is a normal end here. Which put it is depends on the
        // round, so the code is not checked.
        if (hr == E_ABORT || FAILED(hr)) break;
      }
      finished = true;
    });
    // Stop at a different point of the feed each round.
    for (int spin = 0; spin < round % 7 * 50; ++spin) std::this_thread::yield();
    // The loop above yields 0, 50, 100 and so on up to 300 times; in rounds 0, 7 and 14 the stop
    // may come before the first put.
    stop.Set();
    // The feeder uses mux by reference, so it has to be finished before the file is closed and mux
    // released.
    feeder.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(mux->Close(), S_OK);
    mux = nullptr;
  }
  // Being stopped is not a failure: 500 stopped runs may not log a single error.
  EXPECT_TRUE(logger->Texts(RecordingTeskLogger::Level::Error).empty());
}
