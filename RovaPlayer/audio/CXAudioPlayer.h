#pragma once
// The player over an XAudio2 source voice. Its frames are made once and
// circulate: the pool (free) -> pending (pushed) -> submitted (in the voice)
// -> the pool. One buffer is in the voice at a time; the next is submitted
// as soon as it ends, and each end counts one frame as played.

#include <atomic>
#include <functional>
#include <list>
#include <memory>

#include "RovaPlayer/audio/IAudioPlayer.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/audio/SourceVoice.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CXAudioPlayer final : public platform::ComObject<IAudioPlayer>, public platform::audio::SourceVoiceCallback {
 public:
  // Opens the device and makes a source voice for the format that reports to callback.
  using VoiceMaker = std::function<HRESULT(INT channels, INT samplesPerSecond, INT bitsPerSample,
                                           platform::audio::SourceVoiceCallback* callback,
                                           std::unique_ptr<platform::audio::SourceVoice>* out)>;

  [[nodiscard]] static HRESULT Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                      INT bitsPerSample, IRovaLogger* logger, const VoiceMaker& makeVoice);

  CXAudioPlayer(INT capacity, IRovaLogger* logger);
  ~CXAudioPlayer() override;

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

  void OnBufferStart(void* context) override;
  void OnBufferEnd(void* context) override;

 private:
  using FrameList = std::list<platform::ComPtr<IRovaAudioFrame>>;

  [[nodiscard]] HRESULT Initialize(INT channels, INT samplesPerSecond, INT bitsPerSample, const VoiceMaker& makeVoice);
  [[nodiscard]] HRESULT SubmitNext();
  // Starts the next pending frame when the voice holds none.
  void SubmitIfIdle();
  // Under the queue lock.
  void ReturnToPool(FrameList& from, FrameList::iterator frame);
  void ReturnPending();

  const INT capacity_;
  CRovaLog log_;
  std::unique_ptr<platform::audio::SourceVoice> voice_;
  CCritSec voiceLock_;
  CCritSec queueLock_;
  FrameList pool_;
  FrameList pending_;
  FrameList submitted_;
  // Told whenever frames come back to the pool, for a push that waits.
  ProgressSignal returned_;
  INT preroll_ = 0;
  std::atomic<INT> played_{0};
  // A buffer has begun to play, or was submitted as the one before it
  // ended, and has not yet ended.
  std::atomic<bool> playing_{false};
  ProgressSignalSlot progress_;
};
