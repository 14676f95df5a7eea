/*
 * Simulates playback by time alone: of a pushed frame only the data length is used. PushFrame
 * queues that length and starts a stopped clock; the monitor thread sleeps until the oldest frame
 * should be over, then AdvanceClock turns the elapsed milliseconds into bytes and consumes them.
 * Pushing threads and the monitor share running_ and lastTick_ under clockLock_.
 */
#include "RovaPlayer/audio/CDummyAudioPlayer.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

HRESULT CDummyAudioPlayer::Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                  INT bitsPerSample) {
  return Create(out, capacity, channels, samplesPerSecond, bitsPerSample, [] { return platform::GetTickCount(); });
}

HRESULT CDummyAudioPlayer::Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                  INT bitsPerSample, Clock clock) {
  return platform::CreateComObject<CDummyAudioPlayer, IAudioPlayer>(out, platform::NoInit{}, capacity, channels,
                                                                    samplesPerSecond, bitsPerSample, std::move(clock));
}

// blockAlign_ is the size of one sample over all channels, with the bits rounded up to whole
// bytes: 2 channels of 16 bits give 4.
CDummyAudioPlayer::CDummyAudioPlayer(INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample, Clock clock)
    : capacity_(capacity),
      samplesPerSecond_(static_cast<DWORD>(samplesPerSecond)),
      blockAlign_(static_cast<DWORD>(channels * ((bitsPerSample + 7) / 8))),
      clock_(std::move(clock)) {}

// The monitor thread uses the queue and the clock, so it is stopped before the members are
// destroyed.
CDummyAudioPlayer::~CDummyAudioPlayer() { StopMonitor(); }

HRESULT CDummyAudioPlayer::StartMonitor() noexcept try {
  if (monitor_.Started()) return S_OK;
  {
    // The clock begins stopped, so time that passed without a monitor is not counted as played.
    CAutoLock hold(&clockLock_);
    running_ = 0;
    lastTick_ = 0;
  }
  try {
    monitor_.Start([this](platform::Event& stop) { MonitorThread(stop); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDummyAudioPlayer::StopMonitor() noexcept try {
  monitor_.Stop();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CDummyAudioPlayer::MonitorThread(platform::Event& stop) {
  platform::SetCurrentThreadName(L"PlayPosMonitorThread");
  platform::Event* const wakers[] = {&stop, &pushed_};
  for (;;) {
    // The stop event comes first in the array, so only it gives WAIT_OBJECT_0. A push or a timeout
    // leads to a step and a newly computed sleep.
    if (platform::WaitForMultipleEvents(wakers, false, MillisecondsToNextStep()) == WAIT_OBJECT_0) return;
    AdvanceClock();
  }
}

DWORD CDummyAudioPlayer::MillisecondsToNextStep() {
  CAutoLock hold(&clockLock_);
  // A stopped clock starts again only with a push.
  if (!running_) return INFINITE;
  const auto unplayed = static_cast<std::uint64_t>(queue_.GetOldestUnplayedBytes());
  // The queue ran empty: the next step stops the clock, unless a push comes
  // first.
  if (unplayed == 0) return 1;
  // A step counts whole milliseconds of whole samples.
  const std::uint64_t samples = (unplayed + blockAlign_ - 1) / blockAlign_;
  // Rounded up so that the frame is over when the monitor wakes: 4096 bytes at 4 per sample are
  // 1024 samples, which at 44100 per second take 23.2 ms and give 24. The 64-bit product cannot
  // overflow here.
  return static_cast<DWORD>((samples * 1000 + samplesPerSecond_ - 1) / samplesPerSecond_);
}

void CDummyAudioPlayer::AdvanceClock() {
  CAutoLock hold(&clockLock_);
  if (!running_) return;
  const DWORD now = clock_();
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  const DWORD elapsed = now - lastTick_;
  lastTick_ = now;
  // Dividing before the multiplication by blockAlign_ keeps the result at whole samples: 10 ms at
  // 44100 per second are 441 samples, or 1764 bytes at 4 each.
  const DWORD bytes = (elapsed * samplesPerSecond_ / 1000) * blockAlign_;
  const INT playedBefore = queue_.GetPlayedFrameCount();
  const INT startedBefore = queue_.GetStartedFrameCount();
  // More time passed than there was sound for: the surplus is discarded and the clock stands still
  // until the next push.
  if (!queue_.Consume(bytes)) running_ = 0;
  if (queue_.GetPlayedFrameCount() != playedBefore || queue_.GetStartedFrameCount() != startedBefore)
    progress_.Notify();
}

// Play and Stop leave the clock alone; it depends only on pushes and on the queue running empty.
HRESULT CDummyAudioPlayer::Play(INT) noexcept { return S_OK; }

HRESULT CDummyAudioPlayer::Stop() noexcept { return S_OK; }

HRESULT CDummyAudioPlayer::DropQueued(INT keep, INT* dropped) noexcept try {
  // With keep at 0 even a partly played oldest frame goes, and it is not counted as played.
  const INT removed = queue_.DropNewest(std::min(keep, queue_.GetLength()));
  if (dropped) *dropped = removed;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDummyAudioPlayer::Reset() noexcept try {
  queue_.Clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDummyAudioPlayer::PushFrame(IRovaAudioFrame* frame, INT wait) noexcept try {
  if (!frame) return E_POINTER;
  // The wait for room comes before clockLock_ is taken: the monitor needs that lock to consume
  // frames, so waiting while holding it could block both for good.
  if (!queue_.WaitForRoom(capacity_, wait != 0)) return E_FAIL;
  // The record goes in under the clock lock: a step between starting the
  // clock and appending would find the queue empty and stop the clock again,
  // leaving this frame unplayed until the next push.
  CAutoLock hold(&clockLock_);
  if (!running_) {
    // Restarting from the present tick keeps the silent time before this push from counting as
    // played.
    lastTick_ = clock_();
    running_ = 1;
  }
  queue_.Append(frame->GetDataLength());
  pushed_.Set();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CDummyAudioPlayer::GetCapacity() noexcept { return capacity_; }

INT CDummyAudioPlayer::GetQueuedCount() noexcept { return queue_.GetLength(); }

INT CDummyAudioPlayer::GetFreeCount() noexcept { return capacity_ - queue_.GetLength(); }

INT CDummyAudioPlayer::GetPlayedFrameCount() noexcept { return queue_.GetPlayedFrameCount(); }

INT CDummyAudioPlayer::GetStartedFrameCount() noexcept { return queue_.GetStartedFrameCount(); }

void CDummyAudioPlayer::SetProgressSignal(ProgressSignal* signal) noexcept { progress_.Set(signal); }

HRESULT CDummyAudioPlayer::SetVolume(INT percent) noexcept {
  volume_.store(percent);
  return S_OK;
}

INT CDummyAudioPlayer::GetVolume() noexcept { return volume_.load(); }
