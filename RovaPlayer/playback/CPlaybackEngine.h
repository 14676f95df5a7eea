#pragma once
// The playback engine (IRovaPlaybackEngine.h). Tuples are made once in Start
// and circulate: free -> pending (handed to the producer) -> ready
// (committed) -> shown (the preview draws it) -> held (drawn last, kept for
// a repeat) -> free; late tuples go from ready to free unseen. Lock order:
// api -> control -> queue -> audio. Every wait ends on progress_, which the
// engine notifies when its queues or states change and the sound output
// when its sound moves on; each notify names what changed, and each wait
// what it waits for.

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "RovaPlayer/playback/IRovaPlaybackEngine.h"
#include "RovaPlayer/playback/PlayerAudioVolume.h"
#include "RovaPlayerAudioControl.h"
#include "RovaSampleCalc.h"
#include "RovaSamplingRateConverter.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CPlaybackEngine final : public platform::ComObject<IRovaPlaybackEngine, IRovaPlayerAudioControl>,
                              public IRovaPreviewVideoCallback {
 public:
  CPlaybackEngine(IRovaPreview* preview, const std::vector<RovaPreviewTrackParam>& tracks, IRovaLogger* logger,
                  AudioOutputMaker makeOutput);
  ~CPlaybackEngine() override;

  // Builds the preview's windows with the engine as their frame source.
  [[nodiscard]] HRESULT Initialize();

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return ComObject::QueryInterface(iid, out); }
  ULONG AddRef() noexcept override { return ComObject::AddRef(); }
  ULONG Release() noexcept override { return ComObject::Release(); }

  HRESULT SetQueueDepth(INT n) noexcept override;
  HRESULT Start() noexcept override;
  HRESULT Stop() noexcept override;
  HRESULT Play(INT preroll) noexcept override;
  HRESULT Pause(INT keep, INT* dropped, INT64* frame) noexcept override;
  HRESULT WaitForAudio(INT timeoutMs) noexcept override;
  HRESULT Reset() noexcept override;
  HRESULT GetFreeBuffers(IRovaVideoFrameTuple** tuple, IRovaAudioFrame** audio, INT noWait) noexcept override;
  HRESULT Commit() noexcept override;
  HRESULT GetQueueState(INT* ready, INT* depth) noexcept override;
  HRESULT GetCurrentFrame(INT64* frame) noexcept override;
  HRESULT GetShownCount(INT64* count) noexcept override;
  HRESULT Discard() noexcept override;
  HRESULT WatchPictures(platform::Event* event) noexcept override;
  void UnwatchPictures(platform::Event* event) noexcept override;

  HRESULT GetVideoFrame(IRovaVideoFrameTuple** tuple, INT wait, INT* repeated, void* data) noexcept override;
  HRESULT FrameShown() noexcept override;

  HRESULT SetVolume(INT percent) noexcept override;
  INT GetVolume() noexcept override;
  HRESULT SetMute(INT mute) noexcept override;
  INT GetMute() noexcept override;

 private:
  struct Track {
    platform::ComPtr<IRovaVideoInfo> format;
    platform::ComPtr<ID3D11Device> device;
  };
  using Tuple = platform::ComPtr<IRovaVideoFrameTuple>;

  // The frame rate of the first track with a format; false when there is
  // none or its numerator is 0.
  [[nodiscard]] bool VideoRate(UINT* numerator, UINT* denominator) const;
  [[nodiscard]] HRESULT CreateOutput();
  [[nodiscard]] HRESULT CreateTuples();
  [[nodiscard]] HRESULT MakeTuple(Tuple* out);
  void ReleasePlayback();
  [[nodiscard]] HRESULT Trim(INT keep, INT* dropped, INT64* frame);
  void Flush();
  INT Played();
  bool SoundOfPictureBegun(INT picture);
  void RetireLatePictures();
  // Commit's work under the queue's lock; S_FALSE when nothing was pending.
  [[nodiscard]] HRESULT QueueCommitted();
  // The oldest ready tuple into tuple, made the one shown, once its sound
  // has begun: false when there is none yet.
  [[nodiscard]] bool TakeReady(IRovaVideoFrameTuple** tuple);
  INT64 NewestReadyTag() const;
  // Sets the event and wakes every wait to look at it.
  void Raise(platform::Event& event);
  // Raises busy_ for a pause, reset or stop, counted first.
  void Interrupt();
  // Clears busy_ once a pause or reset is over.
  void Resume();

  const CRovaLog log_;
  const AudioOutputMaker makeOutput_;
  platform::ComPtr<IRovaPreview> preview_;
  std::vector<Track> tracks_;

  CCritSec apiLock_;
  INT started_ = 0;

  std::atomic<INT> retiredCount_{0};
  std::atomic<INT64> shownCount_{0};
  platform::Event abort_{platform::Event::ResetMode::Manual};
  // Resets begun: a waiting GetFreeBuffers gives up on one that began after
  // it did even when it is over, and abort_ reset again, by the time the
  // woken waiter looks.
  std::atomic<std::uint64_t> resets_{0};
  platform::Event busy_{platform::Event::ResetMode::Manual, true};
  // Pauses, resets and stops begun. A waiting GetVideoFrame gives up on one
  // that began after it did even when it is over, and busy_ reset again, by
  // the time the woken waiter looks.
  std::atomic<std::uint64_t> interruptions_{0};
  // Between Start and Stop: the preview's thread runs and pulls.
  std::atomic<bool> running_{false};
  ProgressSignal progress_;
  // Notified with progress_ when a picture is drawn or leaves the queues
  // unseen, for watchers only.
  ProgressSignal picturesMoved_;

  CCritSec controlLock_;
  CCritSec queueLock_;
  std::atomic<INT> queueDepth_{64};
  std::deque<Tuple> free_;
  std::deque<Tuple> ready_;
  std::deque<Tuple> pending_;
  Tuple shown_;
  Tuple held_;
  // The tag of the picture on the screen: the preview has drawn it, or the
  // sound has passed it by and it was retired unseen.
  INT64 currentFrameTag_ = 0;
  // shown_ came off the ready queue (it is no repeat) and is not yet drawn.
  bool shownFresh_ = false;
  // Late pictures were retired after the preview took shown_.
  bool shownOvertaken_ = false;
  INT keepCount_ = 0;

  CCritSec audioLock_;
  platform::ComPtr<IRovaAudioInfo> audioFormat_;
  platform::ComPtr<IRovaAudioFrame> audioFrame_;
  platform::ComPtr<IRovaBuffer> audioBuffer_;
  platform::ComPtr<IRovaSampleCalc> sampleCounter_;
  platform::ComPtr<IRovaSamplingRateConverter> rateConverter_;
  // Read and replaced under the audio lock.
  IAudioPlayer* output_ = nullptr;
  PlayerAudioVolume volume_{&output_};
};
