/*
 * Drives CDSoundPlayer over a fake looping buffer whose cursors are set by hand, then checks the
 * bytes written and the frames counted as played. The fixture's maker hands the fake to the player
 * and keeps a plain pointer to it. SetUp starts and stops the monitor, so most tests call
 * AdvancePosition themselves and each step sees chosen cursors; the last ones let the monitor
 * thread run. A byte is one sample and one millisecond, so buffer offsets, sample counts and times
 * are the same numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "RovaPlayer/audio/CDSoundPlayer.h"
#include "platform/com/ComPtr.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// A looping buffer whose cursors the test moves.
class FakeLoopingBuffer final : public platform::audio::LoopingBuffer {
 public:
  // Filled with 0xEE so that zeros written by the player as silence can be told from bytes it
  // never touched.
  explicit FakeLoopingBuffer(DWORD size) : bytes(size, 0xEE) {}

  DWORD GetSize() override { return static_cast<DWORD>(bytes.size()); }
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    if (failPosition) return E_FAIL;
    *playCursor = play.load();
    *writeCursor = write.load();
    return S_OK;
  }
  // Hands out a region that may run over the end as two parts. With 8000 bytes, offset 7950 and
  // count 100, the first part is the last 50 bytes and the second the first 50. A region that does
  // not wrap has a null second part of length 0.
  HRESULT Lock(DWORD offset, DWORD count, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override {
    const DWORD size = GetSize();
    // The flag overrides offset and count. The counter lets a test wait for the moment when the
    // monitor silences the buffer.
    if (flags & DSBLOCK_ENTIREBUFFER) {
      ++wholeLocks;
      offset = 0;
      count = size;
    }
    // A request longer than the buffer is cut to its size, so the second part can never run past
    // the starting offset.
    count = std::min(count, size);
    *part1 = bytes.data() + offset;
    *bytes1 = std::min(count, size - offset);
    *part2 = count > *bytes1 ? bytes.data() : nullptr;
    *bytes2 = count - *bytes1;
    return S_OK;
  }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return S_OK; }
  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    // Counts as playing only when looping was asked for, so a player that forgot the flag would
    // look stopped.
    playing = (flags & DSBPLAY_LOOPING) != 0;
    return S_OK;
  }
  HRESULT Stop() override {
    playing = false;
    return S_OK;
  }
  HRESULT GetStatus(DWORD* status) override {
    *status = playing ? DSBSTATUS_PLAYING : 0;
    return S_OK;
  }
  HRESULT SetVolume(LONG value) override {
    volume = value;
    return S_OK;
  }
  HRESULT GetVolume(LONG* value) override {
    *value = volume;
    return S_OK;
  }

  std::vector<BYTE> bytes;
  // Atomic because the test thread sets the cursors while the monitor thread may be reading them.
  std::atomic<DWORD> play{0};
  std::atomic<DWORD> write{0};
  std::atomic<bool> playing{false};
  std::atomic<bool> failPosition{false};
  // Locks of the whole buffer, as silencing it takes.
  std::atomic<int> wholeLocks{0};
  LONG volume = 0;
};

// 1000 samples a second of 8-bit mono: a byte a millisecond, and with
// capacity 4 a buffer of 8000 bytes, an eighth of which is 1000.
constexpr DWORD kBufferBytes = 8000;

// The size in bytes doubles as the sample count because the format is 8-bit mono. The value fills
// the frame, so a test can find its bytes in the buffer.
ComPtr<IRovaAudioFrame> MakeFrame(INT bytes, BYTE value) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(1000);
  format->SetBitsPerSample(8);
  format->SetChannels(1);
  ComPtr<IRovaAudioFrame> frame;
  EXPECT_EQ(CreateRovaAudioFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  EXPECT_EQ(frame->SetSampleCount(bytes), S_OK);
  std::fill_n(frame->GetDataPointer(), bytes, value);
  return frame;
}

class DSoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stands in for the device: checks the format and size the player asks for, then gives it the
    // fake. The player owns the buffer, so buffer_ is valid only as long as the player lives.
    auto maker = [this](INT channels, INT samplesPerSecond, INT bitsPerSample, DWORD bytes,
                        std::unique_ptr<platform::audio::LoopingBuffer>* out) {
      EXPECT_EQ(channels, 1);
      EXPECT_EQ(samplesPerSecond, 1000);
      EXPECT_EQ(bitsPerSample, 8);
      EXPECT_EQ(bytes, kBufferBytes);
      auto made = std::make_unique<FakeLoopingBuffer>(bytes);
      buffer_ = made.get();
      *out = std::move(made);
      return S_OK;
    };
    ASSERT_EQ(CDSoundPlayer::Create(player_.ReleaseAndGetAddressOf(), 4, 1, 1000, 8, maker), S_OK);
    // Starting the monitor silences the buffer. Stopping it again leaves no thread that could take
    // a step between two lines of a test.
    ASSERT_EQ(player_->StartMonitor(), S_OK);
    ASSERT_EQ(player_->StopMonitor(), S_OK);  // the tests take the monitor's steps themselves
  }

  // AdvancePosition is called on the class, not through IAudioPlayer. The cast holds because SetUp
  // made the player with CDSoundPlayer::Create.
  CDSoundPlayer& Steps() { return *static_cast<CDSoundPlayer*>(player_.Get()); }

  // Positions wrap at the buffer's size, so a caller can go on counting past the end.
  void MoveCursors(DWORD play, DWORD write) {
    buffer_->play = play % kBufferBytes;
    buffer_->write = write % kBufferBytes;
  }

  // Counts of each byte value in [from, to).
  INT CountOf(BYTE value, DWORD from, DWORD to) {
    return static_cast<INT>(std::count(buffer_->bytes.begin() + from, buffer_->bytes.begin() + to, value));
  }

  FakeLoopingBuffer* buffer_ = nullptr;
  ComPtr<IAudioPlayer> player_;
};

TEST_F(DSoundPlayerTest, TheFirstPushStartsAtTheWriteCursorAndCountsTheBytesBeforeIt) {
  ASSERT_EQ(CountOf(0, 0, kBufferBytes), static_cast<INT>(kBufferBytes));  // silenced by the monitor's start
  MoveCursors(100, 150);
  // The data goes to 150 up to 350, starting at the write cursor. The frame is charged 250 bytes,
  // the 50 between the cursors and its own 200, so that it ends when the play cursor gets to 350.
  ASSERT_EQ(player_->PushFrame(MakeFrame(200, 7).Get(), 0), S_OK);
  EXPECT_EQ(CountOf(7, 150, 350), 200);
  EXPECT_EQ(CountOf(7, 0, kBufferBytes), 200);

  // The frame counts the 50 bytes between the cursors too: it ends at 350.
  MoveCursors(349, 400);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 0);
  MoveCursors(350, 400);
  // The queue is now empty but no byte is left over, so the step still answers true.
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
}

// The engine sleeps until the sound moves on: a step of the monitor that
// ends a frame is told, one within a frame is not, and nothing after the
// signal is taken away.
TEST_F(DSoundPlayerTest, EveryFrameThatEndsIsTold) {
  ProgressSignal signal;
  player_->SetProgressSignal(&signal);
  MoveCursors(0, 0);
  for (const BYTE value : {BYTE{1}, BYTE{2}}) ASSERT_EQ(player_->PushFrame(MakeFrame(100, value).Get(), 0), S_OK);
  // Taken after the pushes, so that only what the monitor's steps add is compared.
  const std::uint64_t pushed = signal.Count();
  MoveCursors(99, 150);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(signal.Count(), pushed);
  MoveCursors(100, 150);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(signal.Count(), pushed + 1);

  // The signal is a local of this test while the player belongs to the fixture and goes later, so
  // the player must let go of it first.
  player_->SetProgressSignal(nullptr);
  MoveCursors(200, 250);
  EXPECT_TRUE(Steps().AdvancePosition());
  // The second frame ended at 200 and was counted, so the unchanged signal comes from its removal
  // and not from a step that did nothing.
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
  EXPECT_EQ(signal.Count(), pushed + 1);
}

TEST_F(DSoundPlayerTest, APushAfterTheWriteCursorOvertookTheDataStartsThereAndCountsTheGap) {
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 0), S_OK);
  MoveCursors(300, 300);  // the device ran past the data before the monitor looked
  // The first frame's data ended at 100, but the device is already at 300, so writing at 100 would
  // go unheard. The new data goes to 300, and the gap of 200 is charged to this frame.
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 2).Get(), 0), S_OK);
  EXPECT_EQ(CountOf(2, 300, 400), 100);
  EXPECT_EQ(CountOf(0, 100, 300), 200);

  // The step covers 300 bytes: 100 end the first frame and 200 use up the gap, so the second still
  // has its own 100 to go and ends at 400.
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  MoveCursors(399, 450);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  MoveCursors(400, 450);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
}

TEST_F(DSoundPlayerTest, AnUnderrunReanchorsTheNextPushAndNeverCountsAheadOfThePushes) {
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 0), S_OK);
  MoveCursors(500, 520);
  // Of the 500 bytes passed, 100 end the only frame and 400 have nothing to count against. The
  // step answers false, and the count stays at the single push.
  EXPECT_FALSE(Steps().AdvancePosition());  // the queue ran empty with bytes left over
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);

  MoveCursors(600, 640);
  // Anchored anew at play cursor 600 and write cursor 640: the data fills 640 to 740 and the frame
  // is charged 40 + 100 bytes, so it ends at 740 and not at 739.
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 3).Get(), 0), S_OK);
  EXPECT_EQ(CountOf(3, 640, 740), 100);
  MoveCursors(739, 800);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
  MoveCursors(740, 800);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 2);
}

TEST_F(DSoundPlayerTest, WritesWrapAroundTheBufferEnd) {
  // The play cursor is at 7940 and the write cursor at 7950, so the frame is split into 50 bytes
  // at the end and 50 at the start. Moving on to 50 passes 110 bytes, the gap of 10 and the
  // frame's 100.
  MoveCursors(kBufferBytes - 60, kBufferBytes - 50);
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 4).Get(), 0), S_OK);
  EXPECT_EQ(CountOf(4, kBufferBytes - 50, kBufferBytes), 50);
  EXPECT_EQ(CountOf(4, 0, 50), 50);
  MoveCursors(50, 60);
  EXPECT_TRUE(Steps().AdvancePosition());
  EXPECT_EQ(player_->GetPlayedFrameCount(), 1);
}

TEST_F(DSoundPlayerTest, DropQueuedBeforeTheFirstPushAnswersSFalse) {
  // Starts at -1 so that the 0 must have been written by the call.
  INT dropped = -1;
  EXPECT_EQ(player_->DropQueued(0, &dropped), S_FALSE);
  EXPECT_EQ(dropped, 0);
}

TEST_F(DSoundPlayerTest, DropQueuedRewindsOnlyOverBytesAheadOfTheWriteCursor) {
  // The frames lie at 0, 100 and 200.
  for (BYTE value : {BYTE{1}, BYTE{2}, BYTE{3}}) ASSERT_EQ(player_->PushFrame(MakeFrame(100, value).Get(), 0), S_OK);
  MoveCursors(100, 150);  // the device holds half of the second frame
  INT dropped = -1;
  // The second frame begins at 100, behind the write cursor at 150, and cannot be taken back. The
  // third begins at 200 and can. Two stay queued because no step has yet counted the first as
  // played.
  EXPECT_EQ(player_->DropQueued(0, &dropped), S_OK);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(player_->GetQueuedCount(), 2);
  // The dropped bytes are overwritten, so they cannot sound if no new frame follows.
  EXPECT_EQ(CountOf(3, 0, kBufferBytes), 0);

  // The next frame takes the dropped one's place.
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 5).Get(), 0), S_OK);
  EXPECT_EQ(CountOf(5, 200, 300), 100);
}

TEST_F(DSoundPlayerTest, APositionThatCannotBeReadQueuesNothing) {
  buffer_->failPosition = true;
  // The buffer's own error comes back, and the frame is not added to the queue.
  EXPECT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 0), E_FAIL);
  EXPECT_EQ(player_->GetQueuedCount(), 0);
}

TEST_F(DSoundPlayerTest, AFullPlayerRefusesAtOnce) {
  // Four frames of 10 bytes use 40 of the 8000 bytes, so the limit met here is the number of
  // frames, not the space.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(10, 1).Get(), 0), S_OK);
  EXPECT_EQ(player_->GetFreeCount(), 0);
  EXPECT_EQ(player_->PushFrame(MakeFrame(10, 1).Get(), 0), E_FAIL);
  EXPECT_EQ(player_->GetQueuedCount(), 4);
}

TEST_F(DSoundPlayerTest, VolumeGoesToHundredthsOfADecibelAndBack) {
  struct Case {
    INT percent;
    LONG volume;
  };
  // The volume is 2000 * log10(percent / 100): 50 gives -602 and 10 gives -2000. Zero has no
  // logarithm and maps to the floor of -10000. Percentages outside 0 to 100 are clamped, so 200
  // acts as 100 and -5 as 0.
  for (const Case c : {Case{100, 0}, Case{50, -602}, Case{10, -2000}, Case{1, -4000}, Case{0, -10000}, Case{200, 0},
                       Case{-5, -10000}}) {
    EXPECT_EQ(CDSoundPlayer::VolumeFromPercent(c.percent), c.volume) << c.percent;
  }
  EXPECT_EQ(CDSoundPlayer::PercentFromVolume(0), 100);
  EXPECT_EQ(CDSoundPlayer::PercentFromVolume(-10000), 0);
  EXPECT_EQ(CDSoundPlayer::PercentFromVolume(-602), 50);

  EXPECT_EQ(player_->SetVolume(50), S_OK);
  EXPECT_EQ(buffer_->volume, -602);
  EXPECT_EQ(player_->GetVolume(), 50);
}

TEST_F(DSoundPlayerTest, ReleasingAPlayingPlayerWithQueuedFramesStopsAtOnce) {
  ASSERT_EQ(player_->Play(0), S_OK);
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 0), S_OK);
  std::promise<void> released;
  auto done = released.get_future();
  // Detach passes the fixture's reference to the thread, so this Release is the last one. It runs
  // on a thread of its own because a player that waited for the queue would block it for good: no
  // monitor is running to drain it.
  std::thread([&, player = player_.Detach()] {
    player->Release();
    released.set_value();
  }).detach();
  if (done.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "the last Release waits for a queue nothing drains";
    // The stuck thread cannot be joined and still refers to locals of this test, so returning is
    // not an option.
    std::abort();
  }
}

// Stop lets the queued sound play out: it returns once the step that sees
// the cursor pass the last frame has shortened the queue, and no sooner.
TEST_F(DSoundPlayerTest, StopReturnsWhenTheStepThatPlaysTheLastFrameIsTaken) {
  ASSERT_EQ(player_->Play(0), S_OK);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 0), S_OK);
  // Stop blocks until the queue is empty, while this thread has to take the steps that empty it.
  auto stopped = std::async(std::launch::async, [&] { return player_->Stop(); });
  MoveCursors(150, 155);
  ASSERT_TRUE(Steps().AdvancePosition());
  // At 150 the first frame has ended and the second is half played, so Stop must still be waiting
  // and the buffer still playing.
  EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_TRUE(buffer_->playing);
  MoveCursors(200, 205);
  (void)Steps().AdvancePosition();  // the queue runs empty with this step
  if (stopped.wait_for(kWaitCap) != std::future_status::ready) {
    ADD_FAILURE() << "Stop still waits for sound that has played";
    // Returning would hang, because the destructor of a future from std::async waits for its task.
    std::abort();
  }
  EXPECT_EQ(stopped.get(), S_OK);
  EXPECT_FALSE(buffer_->playing);
}

TEST_F(DSoundPlayerTest, StopOfABufferThatDoesNotPlayReturnsAtOnceWithSoundQueued) {
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 0), S_OK);
  // With the buffer at rest the cursor will not move and the queue cannot drain, so waiting would
  // never end. The frame stays queued.
  EXPECT_EQ(player_->Stop(), S_OK);
  EXPECT_EQ(player_->GetQueuedCount(), 1);
}

// The monitor thread follows the play cursor the device moves.
TEST_F(DSoundPlayerTest, TheMonitorCountsFramesAsTheCursorPassesThem) {
  ASSERT_EQ(player_->StartMonitor(), S_OK);
  ASSERT_EQ(player_->Play(0), S_OK);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(player_->PushFrame(MakeFrame(100, 1).Get(), 1), S_OK);
  // Moves the cursor on to 400, where the fourth frame of 100 bytes ends. The monitor may lag
  // behind, but it must not count more than the four pushes.
  for (DWORD cursor = 10; cursor <= 400; cursor += 10) {
    MoveCursors(cursor, cursor + 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LE(player_->GetPlayedFrameCount(), 4);
  }
  const auto start = std::chrono::steady_clock::now();
  // The monitor steps at its own pace, so the count may still rise after the last move. The limit
  // keeps a monitor that stopped counting from hanging the test.
  while (player_->GetPlayedFrameCount() < 4 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(player_->GetPlayedFrameCount(), 4);
  // The cursor runs past the data: the monitor silences the buffer and the
  // next push starts the count again from the write cursor.
  const int locked = buffer_->wholeLocks;
  MoveCursors(420, 425);
  // The push has to wait for the silencing, which shows that the monitor has seen the empty queue
  // and will start the count anew.
  ASSERT_TRUE(WaitFor([&] { return buffer_->wholeLocks > locked; }));
  ASSERT_EQ(player_->PushFrame(MakeFrame(100, 2).Get(), 1), S_OK);
  // The new data lies at 425 to 525, so 530 is past its end and the fifth frame counts.
  MoveCursors(530, 535);
  EXPECT_TRUE(WaitFor([&] { return player_->GetPlayedFrameCount() == 5; }));
  EXPECT_EQ(player_->Stop(), S_OK);
  EXPECT_FALSE(buffer_->playing);
  EXPECT_EQ(player_->StopMonitor(), S_OK);
}

}  // namespace

namespace {

// The monitor, a device moving the cursors, a pusher and a thread that drops
// and resets run together: nothing deadlocks and the count never passes the
// frames pushed since the last reset.
TEST_F(DSoundPlayerTest, CallsFromSeveralThreadsKeepTheCountBehindThePushes) {
  ASSERT_EQ(player_->StartMonitor(), S_OK);
  ASSERT_EQ(player_->Play(0), S_OK);
  std::atomic<bool> done{false};
  // Advances 7 bytes at a time with the write cursor 20 ahead, and MoveCursors wraps the running
  // total.
  std::thread device([&] {
    DWORD cursor = 0;
    while (!done) {
      cursor += 7;
      MoveCursors(cursor, cursor + 20);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  // Alternates between a reset and a drop, beginning with the reset. A null pointer is passed
  // where the number of dropped frames is not wanted.
  std::thread controller([&] {
    for (int i = 0; !done; ++i) {
      if (i % 2) {
        (void)player_->DropQueued(1, nullptr);
      } else {
        (void)player_->Reset();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto frame = MakeFrame(40, 1);
  for (int i = 0; i < 1000; ++i) {
    // The player holds four frames, so a thousand pushes succeed only because room keeps being
    // made while the test runs.
    ASSERT_EQ(player_->PushFrame(frame.Get(), 1), S_OK);
    const INT played = player_->GetPlayedFrameCount();
    EXPECT_GE(played, 0);
    EXPECT_LE(played, 1000);
  }
  // Set only after the last push, since a push into a full player needs the device to keep moving.
  // Both threads are joined before the monitor stops and the fixture releases the player.
  done = true;
  controller.join();
  device.join();
  EXPECT_EQ(player_->StopMonitor(), S_OK);
}

}  // namespace
