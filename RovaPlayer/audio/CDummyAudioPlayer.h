#pragma once
// The silent player, the last choice when no audio device opens: it counts
// pushed frames as played at real-time speed. Its clock starts with the
// first push after it stopped and stops when the queue runs empty.

#include <atomic>
#include <functional>

#include "RovaPlayer/audio/AudioFrameUsageQueue.h"
#include "RovaPlayer/audio/IAudioPlayer.h"
#include "common/threads/CritSec.h"
#include "common/threads/StoppableThread.h"
#include "platform/com/ComObject.h"
#include "platform/win/Event.h"

class CDummyAudioPlayer final : public platform::ComObject<IAudioPlayer> {
 public:
  // Milliseconds, wrapping in 32 bits as the system's multimedia timer does.
  using Clock = std::function<DWORD()>;

  [[nodiscard]] static HRESULT Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                      INT bitsPerSample);
  // The same over the given clock instead of the system's.
  [[nodiscard]] static HRESULT Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                      INT bitsPerSample, Clock clock);

  CDummyAudioPlayer(INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample, Clock clock);
  ~CDummyAudioPlayer() override;

  HRESULT StartMonitor() noexcept override;
  HRESULT StopMonitor() noexcept override;
  HRESULT Play(INT preroll) noexcept override;
  HRESULT DropQueued(INT keep, INT* dropped) noexcept override;
  HRESULT Stop() noexcept override;
  HRESULT Reset() noexcept override;
  HRESULT PushFrame(IRovaAudioFrame* frame, INT wait) noexcept override;
  INT GetCapacity() noexcept override;
  INT GetQueuedCount() noexcept override;
  INT GetFreeCount() noexcept override;
  INT GetPlayedFrameCount() noexcept override;
  INT GetStartedFrameCount() noexcept override;
  void SetProgressSignal(ProgressSignal* signal) noexcept override;
  HRESULT SetVolume(INT percent) noexcept override;
  INT GetVolume() noexcept override;

  // The monitor's step: counts the time since the last step as played.
  void AdvanceClock();

 private:
  void MonitorThread(platform::Event& stop);
  // How long the monitor sleeps after a step before the next one: until the
  // oldest frame has played, INFINITE while the clock is stopped.
  DWORD MillisecondsToNextStep();

  const INT capacity_;
  const DWORD samplesPerSecond_;
  const DWORD blockAlign_;
  const Clock clock_;

  AudioFrameUsageQueue queue_;
  ProgressSignalSlot progress_;
  CCritSec clockLock_;
  INT running_ = 0;
  DWORD lastTick_ = 0;

  // Wakes the monitor of a stopped clock.
  platform::Event pushed_{platform::Event::ResetMode::Automatic};
  StoppableThread monitor_;
  std::atomic<INT> volume_{0};
};
