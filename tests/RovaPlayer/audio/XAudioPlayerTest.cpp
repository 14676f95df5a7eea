#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "RovaPlayer/audio/CXAudioPlayer.h"
#include "platform/com/ComPtr.h"
#include "support/FakeSourceVoice.h"
#include "support/RecordingLogger.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaAudioFrame> MakeFrame(INT samples, BYTE value) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(48000);
  format->SetBitsPerSample(16);
  format->SetChannels(2);
  ComPtr<IRovaAudioFrame> frame;
  EXPECT_EQ(CreateRovaAudioFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  EXPECT_EQ(frame->SetSampleCount(samples), S_OK);
  // One value fills the whole frame, so a test can tell from the bytes which frame reached the
  // voice.
  std::fill_n(frame->GetDataPointer(), frame->GetDataLength(), value);
  return frame;
}

class XAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(64); }

  void Make(INT capacity) {
    auto maker = [this](INT channels, INT samplesPerSecond, INT bitsPerSample,
                        platform::audio::SourceVoiceCallback* callback,
                        std::unique_ptr<platform::audio::SourceVoice>* out) {
      EXPECT_EQ(channels, 2);
      EXPECT_EQ(samplesPerSecond, 48000);
      EXPECT_EQ(bitsPerSample, 16);
      auto made = std::make_unique<FakeSourceVoice>(callback);
      voice_ = made.get();
      *out = std::move(made);
      return S_OK;
    };
    ASSERT_EQ(CXAudioPlayer::Create(player_.ReleaseAndGetAddressOf(), capacity, 2, 48000, 16, logger_.Get(), maker),
              S_OK);
    ASSERT_EQ(player_->StartMonitor(), S_OK);
  }

  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  FakeSourceVoice* voice_ = nullptr;
  ComPtr<IAudioPlayer> player_;
};

TEST_F(XAudioPlayerTest, FramesAreCopiedAndSubmittedOneAtATime) {
  ASSERT_EQ(player_->Play(0), S_OK);
  EXPECT_TRUE(voice_->started);
  for (BYTE value : {BYTE{1}, BYTE{2}, BYTE{3}}) ASSERT_EQ(player_->PushFrame(MakeFrame(960, value).Get(), 0), S_OK);
  // The first frame went to the voice and two wait in the player. All three hold a place in the
  // pool, which leaves 64 - 3 = 61 free.
  EXPECT_EQ(voice_->GetBuffersQueued(), 1u);
  EXPECT_EQ(player_->GetQueuedCount(), 2);
  EXPECT_EQ(player_->GetFreeCount(), 61);

  // Each end makes the player submit its next frame, so the loop runs until all three are done;
  // without that it would stop after one.
  while (voice_->EndOne()) {
  }
  EXPECT_EQ(player_->GetPlayedFrameCount(), 3);
  EXPECT_EQ(player_->GetFreeCount(), 64);
  ASSERT_EQ(voice_->submittedBytes.size(), 3u);
  for (BYTE value : {BYTE{1}, BYTE{2}, BYTE{3}}) {
    // 960 samples of 4 bytes are 3840 bytes. The values start at 1, hence the index one lower.
    EXPECT_EQ(voice_->submittedBytes[value - 1u], std::vector<BYTE>(3840, value));
  }
}

// A frame's sound has begun from its buffer's start on. After a gap (the
// voice ran dry) a frame pushed begins only when the device takes it.
TEST_F(XAudioPlayerTest, AFrameCountsAsBegunFromItsBuffersStart) {
  ASSERT_EQ(player_->Play(0), S_OK);
  ASSERT_EQ(player_->PushFrame(MakeFrame(960, 1).Get(), 0), S_OK);
  EXPECT_EQ(player_->GetStartedFrameCount(), 0);
  ASSERT_TRUE(voice_->StartOne());
  EXPECT_EQ(player_->GetStartedFrameCount(), 1);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 0);
  ASSERT_TRUE(voice_->EndOne());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  EXPECT_EQ(player_->GetStartedFrameCount(), 1);
  ASSERT_EQ(player_->PushFrame(MakeFrame(960, 2).Get(), 0), S_OK);
  EXPECT_EQ(player_->GetStartedFrameCount(), 1) << "submitted, not yet taken";
  ASSERT_TRUE(voice_->StartOne());
  EXPECT_EQ(player_->GetStartedFrameCount(), 2);
}

// A frame pending when the one before it ends is submitted from the end and
// follows without a gap: its sound begins then, also where the device takes
// its first byte only with its next period. The engine shows its picture by
// this count, so a frame starting a period must not count as begun a period
// late.
TEST_F(XAudioPlayerTest, AFrameQueuedBehindTheEndedOneBeginsAtThatEnd) {
  ASSERT_EQ(player_->Play(0), S_OK);
  for (BYTE value : {BYTE{1}, BYTE{2}}) ASSERT_EQ(player_->PushFrame(MakeFrame(960, value).Get(), 0), S_OK);
  ASSERT_TRUE(voice_->StartOne());
  ASSERT_TRUE(voice_->EndOne());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  EXPECT_EQ(player_->GetStartedFrameCount(), 2) << "the second sound follows the first at once";
  ASSERT_TRUE(voice_->EndOne());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
  EXPECT_EQ(player_->GetStartedFrameCount(), 2) << "nothing pending: a gap";
}

// The engine sleeps until the sound moves on: every buffer's start and end
// is told, a refused buffer too (it counts as played), and nothing after
// the signal is taken away.
TEST_F(XAudioPlayerTest, EveryStartAndEndOfASoundIsTold) {
  ProgressSignal signal;
  player_->SetProgressSignal(&signal);
  ASSERT_EQ(player_->Play(0), S_OK);
  ASSERT_EQ(player_->PushFrame(MakeFrame(960, 1).Get(), 0), S_OK);
  const std::uint64_t pushed = signal.Count();
  ASSERT_TRUE(voice_->StartOne());
  EXPECT_EQ(signal.Count(), pushed + 1) << "begun";
  ASSERT_TRUE(voice_->EndOne());
  EXPECT_EQ(signal.Count(), pushed + 2) << "played";
  voice_->refuse = true;
  ASSERT_EQ(player_->PushFrame(MakeFrame(960, 2).Get(), 0), S_OK);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
  EXPECT_EQ(signal.Count(), pushed + 3) << "refused, counted as played";
  voice_->refuse = false;

  player_->SetProgressSignal(nullptr);
  ASSERT_EQ(player_->PushFrame(MakeFrame(960, 3).Get(), 0), S_OK);
  ASSERT_TRUE(voice_->StartOne());
  ASSERT_TRUE(voice_->EndOne());
  EXPECT_EQ(signal.Count(), pushed + 3);
}

TEST_F(XAudioPlayerTest, PlayCollectsThePrerollBeforeTheFirstSubmission) {
  struct Case {
    INT preroll;
    INT collected;
  };
  // A preroll of 1000 is cut to the capacity of 64; otherwise the player would fill up and never
  // begin.
  for (const Case c : {Case{3, 3}, Case{1000, 64}, Case{1, 1}}) {
    Make(64);
    ASSERT_EQ(player_->Play(c.preroll), S_OK);
    // Pushes one frame fewer than the preroll, so the next push is the one that completes it.
    for (INT i = 1; i < c.collected; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
    EXPECT_EQ(voice_->GetBuffersQueued(), 0u) << "preroll " << c.preroll;
    ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
    EXPECT_EQ(voice_->GetBuffersQueued(), 1u) << "preroll " << c.preroll;
  }
}

TEST_F(XAudioPlayerTest, ARefusedBufferGoesBackToThePoolCountedAndLogged) {
  ASSERT_EQ(player_->Play(0), S_OK);
  voice_->refuse = true;
  ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
  // The push itself succeeded, so the refused frame counts as played; otherwise a caller comparing
  // pushed with played frames would never see the two meet.
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  EXPECT_EQ(player_->GetFreeCount(), 64);
  EXPECT_EQ(player_->GetQueuedCount(), 0);
  EXPECT_FALSE(logger_->Lines().empty());

  // The voice takes buffers again: nothing is lost from the count.
  voice_->refuse = false;
  ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
  EXPECT_TRUE(voice_->EndOne());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
}

TEST_F(XAudioPlayerTest, DropQueuedKeepsTheSubmittedFrame) {
  ASSERT_EQ(player_->Play(0), S_OK);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
  INT dropped = -1;
  EXPECT_EQ(player_->DropQueued(2, &dropped), S_OK);
  // The frame at the voice counts towards keep: of four frames, one is submitted and three wait,
  // so keeping 2 leaves one waiting.
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(player_->GetQueuedCount(), 1);
  // A negative keep drops the last waiting frame, but the submitted one stays and holds its place:
  // 64 - 1 = 63 free.
  EXPECT_EQ(player_->DropQueued(-3, &dropped), S_OK);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(voice_->GetBuffersQueued(), 1u);
  EXPECT_EQ(player_->GetFreeCount(), 63);
}

// The engine drops queued sound when it pauses or seeks, and then pushes
// one frame a step at most: a preroll still being collected would keep the
// sound it kept, and its picture, from ever playing. Each drop ends it.
TEST_F(XAudioPlayerTest, ADropEndsAPrerollBeingCollectedAndTheSoundKeptPlays) {
  struct Case {
    INT pushedBefore;
    INT keep;
    INT dropped;
  };
  for (const Case c : {Case{3, 1, 2}, Case{2, 5, 0}, Case{0, 1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.pushedBefore << " pushed, " << c.keep << " kept");
    Make(64);
    ASSERT_EQ(player_->Play(5), S_OK);
    for (INT i = 0; i < c.pushedBefore; ++i)
      ASSERT_EQ(player_->PushFrame(MakeFrame(480, static_cast<BYTE>(i + 1)).Get(), 0), S_OK);
    ASSERT_EQ(voice_->GetBuffersQueued(), 0u) << "the preroll is being collected";
    INT dropped = -1;
    ASSERT_EQ(player_->DropQueued(c.keep, &dropped), S_OK);
    EXPECT_EQ(dropped, c.dropped);
    const INT kept = c.pushedBefore - c.dropped;
    EXPECT_EQ(voice_->GetBuffersQueued(), kept > 0 ? 1u : 0u) << "the sound kept plays at once";
    // A step after the pause pushes one frame, which follows at once.
    ASSERT_EQ(player_->PushFrame(MakeFrame(480, 9).Get(), 0), S_OK);
    ASSERT_EQ(voice_->GetBuffersQueued(), 1u);
    for (INT played = 1; played <= kept + 1; ++played) {
      ASSERT_TRUE(voice_->EndOne());
      EXPECT_EQ(player_->GetPlayedFrameCount(), played);
    }
    EXPECT_EQ(voice_->submittedBytes.front(), std::vector<BYTE>(1920, c.pushedBefore > 0 ? 1 : 9));
    EXPECT_EQ(voice_->submittedBytes.back(), std::vector<BYTE>(1920, 9));
  }
}

TEST_F(XAudioPlayerTest, AFullPlayerRefusesAtOnceAndStopAndResetReturnPendingFrames) {
  Make(3);
  ASSERT_EQ(player_->Play(0), S_OK);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
  EXPECT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), E_FAIL);
  EXPECT_EQ(player_->Stop(), S_OK);
  EXPECT_FALSE(voice_->started);
  // Stop gives back the two waiting frames, while the third keeps its place until the voice ends
  // it.
  EXPECT_EQ(player_->GetFreeCount(), 2);
  EXPECT_TRUE(voice_->EndOne());
  // Only the frame that the voice ended counts; those given back by Stop do not.
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  EXPECT_EQ(player_->Reset(), S_OK);
  EXPECT_EQ(player_->GetPlayedFrameCount(), 0);
  EXPECT_EQ(player_->GetFreeCount(), 3);
}

// A push that waits on a full player goes in as soon as a frame comes back
// to the pool, whichever way it comes.
TEST_F(XAudioPlayerTest, AWaitingPushGoesInOnceAFrameComesBack) {
  struct Case {
    const char* name;
    std::function<void()> giveBack;
  };
  const Case cases[] = {
      {"a buffer ended", [this] { EXPECT_TRUE(voice_->EndOne()); }},
      {"the pending frames dropped", [this] { EXPECT_EQ(player_->DropQueued(0, nullptr), S_OK); }},
      {"stopped", [this] { EXPECT_EQ(player_->Stop(), S_OK); }},
      {"reset", [this] { EXPECT_EQ(player_->Reset(), S_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(3);
    ASSERT_EQ(player_->Play(0), S_OK);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(480, 0).Get(), 0), S_OK);
    ASSERT_EQ(player_->GetFreeCount(), 0);
    auto waiting = std::async(std::launch::async, [&] { return player_->PushFrame(MakeFrame(480, 0).Get(), 1); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    c.giveBack();
    if (waiting.wait_for(kWaitCap) != std::future_status::ready) {
      ADD_FAILURE() << "the push still waits for a frame that came back";
      std::abort();
    }
    EXPECT_EQ(waiting.get(), S_OK);
  }
}

TEST_F(XAudioPlayerTest, VolumeIsALinearFactor) {
  EXPECT_EQ(player_->SetVolume(50), S_OK);
  EXPECT_EQ(voice_->volume.load(), 0.5f);
  EXPECT_EQ(player_->GetVolume(), 50);
  // Set on the voice directly, past SetVolume: the player reads the voice's factor and caps the
  // answer at 100.
  voice_->volume = 2.0f;
  EXPECT_EQ(player_->GetVolume(), 100);
}

// A device thread ends buffers while the test pushes with waiting: every
// frame is played once, and the count never passes the pushes.
TEST_F(XAudioPlayerTest, ADeviceThreadPlaysEveryPushedFrame) {
  // Eight places for 200 frames, so pushes have to wait for the device thread to free one.
  Make(8);
  ASSERT_EQ(player_->Play(2), S_OK);
  std::atomic<bool> done{false};
  std::thread device([&] {
    while (!done) {
      if (!voice_->EndOne()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  // One frame can be pushed over and over because the player copies its samples.
  auto frame = MakeFrame(48, 1);
  for (INT i = 1; i <= 200; ++i) {
    ASSERT_EQ(player_->PushFrame(frame.Get(), 1), S_OK);
    EXPECT_LE(player_->GetPlayedFrameCount(), i);
  }
  // The time limit turns a lost frame into a failed check instead of an endless loop.
  const auto start = std::chrono::steady_clock::now();
  while (player_->GetPlayedFrameCount() < 200 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  done = true;
  device.join();
  EXPECT_EQ(player_->GetPlayedFrameCount(), 200);
  EXPECT_EQ(player_->GetFreeCount(), 8);
}

}  // namespace

namespace {

// Pushes, drops, stops and resets from several threads while the device
// ends buffers: nothing deadlocks, and once the voice has ended every buffer
// all frames are back in the pool.
TEST_F(XAudioPlayerTest, CallsFromSeveralThreadsLoseNoFrame) {
  Make(8);
  ASSERT_EQ(player_->Play(0), S_OK);
  std::atomic<bool> done{false};
  std::thread device([&] {
    while (!done) {
      if (!voice_->EndOne()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  std::thread controller([&] {
    for (int i = 0; !done; ++i) {
      switch (i % 4) {
        case 0:
          (void)player_->DropQueued(1, nullptr);
          break;
        case 1:
          (void)player_->Reset();
          break;
        case 2:
          (void)player_->Stop();
          (void)player_->Play(i % 3);
          break;
        default:
          (void)player_->SetVolume(i % 100);
          break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  auto frame = MakeFrame(48, 1);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(player_->PushFrame(frame.Get(), 1), S_OK);
    EXPECT_GE(player_->GetPlayedFrameCount(), 0);
  }
  done = true;
  controller.join();
  device.join();
  EXPECT_EQ(player_->Stop(), S_OK);
  while (voice_->EndOne()) {
  }
  EXPECT_EQ(player_->GetFreeCount(), 8);
}

}  // namespace
