#pragma once
// The player over one large looping DirectSound buffer. Pushed frames are
// written ahead of the device's write cursor; while any are queued a
// monitor thread polls the play cursor every millisecond and counts a frame
// as played once the cursor has passed all its bytes.

#include <functional>
#include <memory>

#include "RovaPlayer/audio/AudioFrameUsageQueue.h"
#include "RovaPlayer/audio/IAudioPlayer.h"
#include "common/threads/CritSec.h"
#include "common/threads/StoppableThread.h"
#include "platform/audio/LoopingBuffer.h"
#include "platform/com/ComObject.h"
#include "platform/win/Event.h"

class CDSoundPlayer final : public platform::ComObject<IAudioPlayer> {
 public:
  // Opens the device and makes a looping buffer of the given size for the format.
  using BufferMaker = std::function<HRESULT(INT channels, INT samplesPerSecond, INT bitsPerSample, DWORD bytes,
                                            std::unique_ptr<platform::audio::LoopingBuffer>* out)>;

  [[nodiscard]] static HRESULT Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                      INT bitsPerSample, const BufferMaker& makeBuffer);

  CDSoundPlayer(INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample);
  ~CDSoundPlayer() override;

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

  // The monitor's step: accounts the bytes the play cursor passed since the
  // last step. False when they could not all be accounted for (the queue ran
  // empty, or the cursor could not be read); the monitor then silences the
  // whole buffer.
  [[nodiscard]] bool AdvancePosition();

  // The buffer's volume in hundredths of a decibel for a percentage, and back.
  static LONG VolumeFromPercent(INT percent);
  static INT PercentFromVolume(LONG hundredthsOfDecibel) noexcept;

 private:
  static constexpr DWORD kNoWritePosition = 0xFFFFFFFF;

  [[nodiscard]] HRESULT MakeBuffer(const BufferMaker& makeBuffer);
  [[nodiscard]] HRESULT Silence();
  [[nodiscard]] HRESULT ZeroAndCopy(DWORD offset, DWORD zeroBytes, const BYTE* data, DWORD dataBytes);
  void MonitorThread(platform::Event& stop);

  const INT capacity_;
  const INT channels_;
  const INT samplesPerSecond_;
  const INT bitsPerSample_;
  const DWORD bufferBytes_;

  CCritSec deviceLock_;
  std::unique_ptr<platform::audio::LoopingBuffer> buffer_;
  DWORD writePosition_ = kNoWritePosition;
  DWORD lastPlayPosition_ = 0;
  AudioFrameUsageQueue queue_;
  ProgressSignalSlot progress_;

  // Wakes the monitor of a silent buffer.
  platform::Event pushed_{platform::Event::ResetMode::Automatic};
  StoppableThread monitor_;
};
