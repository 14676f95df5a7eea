/*
 * Tests the silent audio player by setting the time by hand and checking how many pushed frames
 * count as played. The fixture gives the player a clock that reads now_, and AdvanceTo moves that
 * clock and then has the player take one step on the calling thread, so the results don't depend
 * on real time. Time counts from the push that ends an empty queue, so a test sets now_ before it
 * pushes. The two monitor tests at the end use a real clock and let the player's own thread take
 * the steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "RovaPlayer/audio/CDummyAudioPlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Thread.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// 48 kHz, 16 bits, stereo: 4 bytes a sample, 48 samples a millisecond.
ComPtr<IRovaAudioFrame> MakeFrame(INT samples) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(48000);
  format->SetBitsPerSample(16);
  format->SetChannels(2);
  ComPtr<IRovaAudioFrame> frame;
  EXPECT_EQ(CreateRovaAudioFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  EXPECT_EQ(frame->SetSampleCount(samples), S_OK);
  return frame;
}

class DummyAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(64); }

  // Replaces the current player, so a test can start afresh with another capacity. now_ keeps its
  // value, and a failed assertion here returns from Make alone, not from the test that called it.
  void Make(INT capacity) {
    ASSERT_EQ(CDummyAudioPlayer::Create(player_.ReleaseAndGetAddressOf(), capacity, 2, 48000, 16,
                                        [this] { return now_.load(); }),
              S_OK);
  }

  // The cast holds because player_ is filled only by CDummyAudioPlayer::Create.
  CDummyAudioPlayer& Steps() { return *static_cast<CDummyAudioPlayer*>(player_.Get()); }

  void AdvanceTo(DWORD now) {
    now_ = now;
    Steps().AdvanceClock();
  }

  // Atomic because a push waiting on another thread may read the clock while the test moves it.
  // Declared before player_, it is destroyed after the player whose clock reads it.
  std::atomic<DWORD> now_{1000};
  ComPtr<IAudioPlayer> player_;
};

TEST_F(DummyAudioPlayerTest, AFrameOf1600SamplesCountsAfterItsThirtyThreeMilliseconds) {
  auto frame = MakeFrame(1600);
  ASSERT_EQ(frame->GetDataLength(), 6400);
  ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);

  // 33 ms are 33 * 48 = 1584 samples, 16 short of the frame's end; 34 ms are 1632 and pass it.
  AdvanceTo(1033);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 0);
  AdvanceTo(1034);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  EXPECT_EQ(player_->GetQueuedCount(), 0);
}

// The engine sleeps until the sound moves on: a step of the clock that
// ends a frame is told, one within a frame is not, and nothing after the
// signal is taken away.
TEST_F(DummyAudioPlayerTest, EveryFrameThatEndsIsTold) {
  ProgressSignal signal;
  player_->SetProgressSignal(&signal);
  auto frame = MakeFrame(1600);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
  // Taken after the pushes, so the checks below hold whether or not a push itself notifies.
  const std::uint64_t pushed = signal.Count();
  AdvanceTo(1020);
  EXPECT_EQ(signal.Count(), pushed);
  AdvanceTo(1034);
  EXPECT_EQ(signal.Count(), pushed + 1);
  AdvanceTo(1067);
  EXPECT_EQ(signal.Count(), pushed + 2);

  // The third frame ends at 100 ms, after the signal is gone: it still counts as played, but is
  // not told. The signal is a local that dies before the player, so it must be detached here.
  player_->SetProgressSignal(nullptr);
  AdvanceTo(1200);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 3);
  EXPECT_EQ(signal.Count(), pushed + 2);
}

TEST_F(DummyAudioPlayerTest, MillisecondStepsAddUpAsOneLongStep) {
  auto frame = MakeFrame(1600);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
  DWORD now = 1000;
  // 4800 samples are 100 ms; the frames end at 33.3, 66.7 and 100 ms.
  const INT expected[] = {0, 1, 2, 3};
  // A frame is no whole number of 48-sample steps, so what is left over at a frame's end must
  // carry into the next. Were it lost, the frames would end after 34, 68 and 102 ms, and the check
  // at 1100 would find 2 instead of 3.
  const DWORD ends[] = {1033, 1066, 1099, 1100};
  for (size_t i = 0; i < 4; ++i) {
    while (now < ends[i]) AdvanceTo(++now);
    EXPECT_EQ(player_->GetPlayedFrameCount(), expected[i]) << "at " << now - 1000 << " ms";
  }
}

TEST_F(DummyAudioPlayerTest, TheClockStopsWhenTheQueueRunsEmptyAndRestartsWithTheNextPush) {
  auto frame = MakeFrame(480);  // 10 ms
  ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
  // The step is 100 ms long but only 10 ms are queued; the other 90 must not be credited to the
  // next push.
  AdvanceTo(1100);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);

  // The idle time before the next push is no time played.
  now_ = 1500;
  ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
  AdvanceTo(1505);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  AdvanceTo(1510);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
}

TEST_F(DummyAudioPlayerTest, TheClockRunsOnAcrossTheTimerWrap) {
  // 16 ms before the 32-bit clock wraps. The unsigned difference 0x0E - 0xFFFFFFF0 is still 30,
  // which is 1440 samples or three frames, though the later reading is the smaller number.
  now_ = 0xFFFFFFF0u;
  auto frame = MakeFrame(480);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
  AdvanceTo(0x0Eu);  // 30 ms later
  EXPECT_EQ(player_->GetPlayedFrameCount(), 3);
  EXPECT_EQ(player_->GetQueuedCount(), 1);
}

// A waiting push goes in as soon as anything takes frames out of the queue.
TEST_F(DummyAudioPlayerTest, AFullPlayerRefusesAtOnceOrWaitsForRoom) {
  struct Case {
    const char* name;
    std::function<void()> makeRoom;
    // Counts the waiting frame too: 3 - 1 + 1 after one played, 1 + 1 after keeping one, 0 + 1
    // after the reset.
    INT queuedAfter;
  };
  const Case cases[] = {
      {"a frame played", [this] { AdvanceTo(1010); }, 3},
      {"frames dropped", [this] { EXPECT_EQ(player_->DropQueued(1, nullptr), S_OK); }, 2},
      {"the queue reset", [this] { EXPECT_EQ(player_->Reset(), S_OK); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(3);
    now_ = 1000;
    auto frame = MakeFrame(480);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
    EXPECT_EQ(player_->GetFreeCount(), 0);
    // With 0 as the second argument a full queue is refused without waiting and stays as it was.
    EXPECT_EQ(player_->PushFrame(frame.Get(), 0), E_FAIL);
    EXPECT_EQ(player_->GetQueuedCount(), 3);

    auto waiting = std::async(std::launch::async, [&] { return player_->PushFrame(frame.Get(), 1); });
    // now_ stands still meanwhile, so no frame can end by itself and the push has to stay blocked
    // until makeRoom runs.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    c.makeRoom();
    ASSERT_EQ(waiting.wait_for(kWaitCap), std::future_status::ready);
    EXPECT_EQ(waiting.get(), S_OK);
    EXPECT_EQ(player_->GetQueuedCount(), c.queuedAfter);
  }
}

TEST_F(DummyAudioPlayerTest, DropQueuedRemovesTheNewestFramesDownToKeep) {
  struct Case {
    INT keep;
    INT dropped;
  };
  // A negative keep acts as 0, and a keep beyond the five queued drops nothing.
  for (const Case c : {Case{2, 3}, Case{-1, 5}, Case{0, 5}, Case{5, 0}, Case{10, 0}}) {
    Make(64);
    for (INT samples : {480, 960, 1440, 1920, 2400}) ASSERT_EQ(player_->PushFrame(MakeFrame(samples).Get(), 0), S_OK);
    // Starts at a value no case expects, so a count that is never written shows even where 0 is
    // due.
    INT dropped = -1;
    EXPECT_EQ(player_->DropQueued(c.keep, &dropped), S_OK);
    EXPECT_EQ(dropped, c.dropped) << "keep " << c.keep;
    EXPECT_EQ(player_->GetQueuedCount(), 5 - c.dropped) << "keep " << c.keep;
  }

  // The oldest frames stay: after keep 2, 30 ms play both (10 + 20 ms).
  Make(64);
  // The lengths differ so that time tells which frames stayed: had the newest two been kept (20 +
  // 30 ms), only one would have ended after 30 ms.
  for (INT samples : {480, 960, 1440}) ASSERT_EQ(player_->PushFrame(MakeFrame(samples).Get(), 0), S_OK);
  EXPECT_EQ(player_->DropQueued(2, nullptr), S_OK);
  AdvanceTo(1030);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
  EXPECT_EQ(player_->GetQueuedCount(), 0);
}

TEST_F(DummyAudioPlayerTest, ResetEmptiesTheQueueAndZeroesTheCount) {
  auto frame = MakeFrame(480);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(player_->PushFrame(frame.Get(), 0), S_OK);
  // Leaves one frame played and two queued, so Reset has both a count and a queue to clear.
  AdvanceTo(1010);
  ASSERT_EQ(player_->GetPlayedFrameCount(), 1);
  EXPECT_EQ(player_->Reset(), S_OK);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 0);
  EXPECT_EQ(player_->GetQueuedCount(), 0);
  EXPECT_EQ(player_->GetFreeCount(), 64);
}

TEST_F(DummyAudioPlayerTest, VolumeIsStoredAndStartsAtZero) {
  EXPECT_EQ(player_->GetVolume(), 0);
  EXPECT_EQ(player_->SetVolume(50), S_OK);
  EXPECT_EQ(player_->GetVolume(), 50);
}

TEST_F(DummyAudioPlayerTest, AnswersItsInterfaceAndIUnknownOnly) {
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(
      player_->QueryInterface(platform::IidOf<IUnknown>(), reinterpret_cast<void**>(unknown.ReleaseAndGetAddressOf())),
      S_OK);
  ComPtr<IAudioPlayer> again;
  EXPECT_EQ(player_->QueryInterface(platform::IidOf<IAudioPlayer>(),
                                    reinterpret_cast<void**>(again.ReleaseAndGetAddressOf())),
            S_OK);
  // A refused query hands out no reference, so there is nothing to release.
  void* other = nullptr;
  EXPECT_EQ(player_->QueryInterface(platform::IidOf<IRovaAudioFrame>(), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

// The monitor thread on the system's clock counts every pushed frame, in real
// time, and never more than were pushed.
TEST(DummyAudioPlayerMonitorTest, CountsThePushedFramesInRealTime) {
  ComPtr<IAudioPlayer> player;
  ASSERT_EQ(CDummyAudioPlayer::Create(player.ReleaseAndGetAddressOf(), 64, 2, 48000, 16), S_OK);
  ASSERT_EQ(player->StartMonitor(), S_OK);
  // Starting a monitor that already runs succeeds as well.
  EXPECT_EQ(player->StartMonitor(), S_OK);

  auto frame = MakeFrame(480);
  // Taken before the first push, so the measured time covers all of the playing.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(player->PushFrame(frame.Get(), 1), S_OK);
  INT played = 0;
  // The limit turns a stalled monitor into a failed check instead of an endless loop.
  while (played < 10 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    played = player->GetPlayedFrameCount();
    ASSERT_LE(played, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(played, 10);
  // Ten frames of 10 ms last 100 ms; one is allowed for a clock that counts whole milliseconds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(player->GetPlayedFrameCount(), 10);
  // The queue ran empty and the clock stopped: the next push starts it again.
  ASSERT_EQ(player->PushFrame(frame.Get(), 1), S_OK);
  EXPECT_TRUE(WaitFor([&] { return player->GetPlayedFrameCount() == 11; }));
  EXPECT_EQ(player->StopMonitor(), S_OK);
}

// The monitor sleeps until the oldest frame is due instead of looking every
// millisecond: ten frames of 10 ms take a step each, and each push may wake
// it once, where looking every millisecond reads the clock a hundred times.
TEST(DummyAudioPlayerMonitorTest, StepsWhenAFrameIsDueNotEveryMillisecond) {
  // Counted on whichever thread reads the clock, hence atomic, and declared before the player so
  // that it outlives the clock that refers to it.
  std::atomic<int> reads{0};
  ComPtr<IAudioPlayer> player;
  ASSERT_EQ(CDummyAudioPlayer::Create(player.ReleaseAndGetAddressOf(), 64, 2, 48000, 16,
                                      [&reads] {
                                        ++reads;
                                        return platform::GetTickCount();
                                      }),
            S_OK);
  ASSERT_EQ(player->StartMonitor(), S_OK);
  auto frame = MakeFrame(480);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(player->PushFrame(frame.Get(), 1), S_OK);
  ASSERT_TRUE(WaitFor([&] { return player->GetPlayedFrameCount() == 10; }));
  EXPECT_EQ(player->StopMonitor(), S_OK);
  // Checked once the monitor has stopped. The limit is half of the hundred reads that looking
  // every millisecond would need.
  EXPECT_LT(reads.load(), 50);
}

}  // namespace
