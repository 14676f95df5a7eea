/*
 * Races puts against a flush, and a close against a running callback, checking that each put gets
 * a known result and that no status arrives after the end. SetUp sorts the generated units by
 * track, and both tests replay them. Each round builds a new recorder and muxer, so rounds share
 * only the unit lists and the output path. The calls keep one order: parameters, streams, Start,
 * puts, then Flush or Close.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "InstanceFixture.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr int kRounds = 1000;
constexpr std::size_t kUnitsPerRound = 12;

class MuxerStress : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Generated("plain").units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
    for (const StreamUnit& unit : Generated("plain").units) {
      auto& list = unit.track == UnitTrack::Video ? video : audio;
      if (list.size() < kUnitsPerRound) list.push_back(unit);
    }
  }
  TemporaryFolder folder;
  std::vector<StreamUnit> video;
  std::vector<StreamUnit> audio;
};

TEST_F(MuxerStress, PutsOnTwoThreadsRacingFlushNeverHangOrReportAfterTheEnd) {
  const std::wstring path = platform::WideFromPath(folder.File("race.mp4"));
  for (int round = 0; round < kRounds; ++round) {
    // Declared before the muxer, so it is destroyed after it and the pointer handed over stays
    // valid for the muxer's whole life.
    StatusRecorder recorder;
    CZemMuxerImpl muxer;
    ASSERT_EQ(
        muxer.TakeParameters(SystemInfo(path, 0x137 | (round % 2 == 0 ? ZemMuxerOption_FrameJoining : 0u), &recorder)),
        S_OK);
    EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
    EXPECT_EQ(muxer.AddAudioStream(0, AudioInfo()), S_OK);
    ASSERT_EQ(muxer.Start(), S_OK);
    std::atomic<int> failures{0};
    auto feed = [&](const std::vector<StreamUnit>& units) {
      for (const StreamUnit& unit : units) {
        const HRESULT put = PutUnit(muxer, unit);
        // A put that meets the flush is refused, never lost silently.
        if (put != S_OK && put != E_FAIL && put != E_POINTER) ++failures;
      }
    };
    std::thread videoThread(feed, std::cref(video));
    std::thread audioThread(feed, std::cref(audio));
    // Rounds 0, 3, 6 and so on go straight to Flush; the others yield first, which varies how far
    // the puts have got.
    if (round % 3 != 0) std::this_thread::yield();
    const HRESULT flushed = muxer.Flush();
    videoThread.join();
    audioThread.join();
    EXPECT_EQ(flushed, S_OK) << "round " << round;
    EXPECT_EQ(muxer.Close(), S_OK);
    EXPECT_EQ(failures, 0) << "round " << round;
    EXPECT_EQ(recorder.afterCompleted, 0) << "round " << round;
    // After Close a put must be refused with E_POINTER, even with a well-formed sample.
    tagZemMediaSample late{sizeof late, 0, 0, -1, video[0].data.data(), 4, 0};
    EXPECT_EQ(muxer.PutVideo(0, &late), E_POINTER);
    if (HasFailure()) break;
  }
}

TEST_F(MuxerStress, CloseWhileTheWriterIsInsideACallbackEndsEveryCallbackFirst) {
  const std::wstring path = platform::WideFromPath(folder.File("close.mp4"));
  // A quarter of the rounds, 250, because each progress callback sleeps.
  for (int round = 0; round < kRounds / 4; ++round) {
    struct SlowRecorder : StatusRecorder {
      std::atomic<bool> closed{false};
      std::atomic<int> afterClose{0};
      static int Callback(void* context, std::int32_t status, std::uint64_t value) {
        auto& self = *static_cast<SlowRecorder*>(context);
        if (self.closed) ++self.afterClose;
        if (status == MuxStatus_Progress) std::this_thread::sleep_for(std::chrono::microseconds(200));
        return StatusRecorder::Callback(context, status, value);
      }
    } recorder;
    CZemMuxerImpl muxer;
    tagZemSystemStreamInfo info = SystemInfo(path, 0x137, &recorder);
    info.pfnStatus = &SlowRecorder::Callback;
    ASSERT_EQ(muxer.TakeParameters(info), S_OK);
    EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
    ASSERT_EQ(muxer.Start(), S_OK);
    for (const StreamUnit& unit : video) ASSERT_EQ(PutUnit(muxer, unit), S_OK);
    EXPECT_EQ(muxer.Close(), S_OK);
    // Set only once Close has returned, so a callback that starts later is counted; the short wait
    // gives a stray one time to show up.
    recorder.closed = true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_EQ(recorder.afterClose, 0);
    const auto statuses = recorder.Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), MuxStatus_ClosingCompleted);
    if (HasFailure()) break;
  }
}

}  // namespace
