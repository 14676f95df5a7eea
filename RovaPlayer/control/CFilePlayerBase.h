#pragma once
// What makes the timeline move: the play position and its step, play, pause,
// stop and seek, the IN/OUT pairs played as one range or as segments, the
// notifications, the audio level meter and the threads "PlaybackThread"
// (produces one frame per pass into the playback engine), "MonitorThread"
// (pauses at the ends) and "PositionChangedNotifyThread" (reports a seek once
// its frame is on screen). The derived class gives the timeline's length and
// the picture and sound of a position, and makes the engine.
// Lock order: player -> render -> position -> IN/OUT; the notification
// queue and meter locks are taken last.

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "RovaPlayer/control/InOutList.h"
#include "RovaPlayer/control/PeakHold.h"
#include "RovaPlayer/playback/IRovaPlaybackEngine.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CFilePlayerBase : public platform::ComObject<IRovaPlayerInOutSelect, IRovaPlayerAudioControl> {
 public:
  static constexpr double kNoLevel = kMeterNoLevel;

  // IRovaPlayerInOutSelect
  HRESULT AddInOut(INT in, INT out) noexcept override;
  HRESULT RemoveInOutAt(INT index) noexcept override;
  HRESULT RemoveInOut(INT in, INT out) noexcept override;
  INT GetInOutCount() noexcept override;
  HRESULT GetInOut(INT index, INT* in, INT* out) noexcept override;
  HRESULT ClearInOut() noexcept override;

  // IRovaPlayerAudioControl, forwarded to the engine.
  HRESULT SetVolume(INT percent) noexcept override;
  INT GetVolume() noexcept override;
  HRESULT SetMute(INT mute) noexcept override;
  INT GetMute() noexcept override;

  [[nodiscard]] virtual HRESULT Initialize();
  [[nodiscard]] virtual HRESULT Uninitialize();

  // E_FAIL for an unknown code, the step unchanged.
  [[nodiscard]] HRESULT SetPlaySpeed(INT code);
  [[nodiscard]] HRESULT GetPlaySpeed(INT* code);
  // S_FALSE when the playback thread already ran (a paused player resumes).
  [[nodiscard]] HRESULT Play(INT preroll);
  [[nodiscard]] HRESULT PlayPause(INT allowResume);
  [[nodiscard]] HRESULT Stop();
  // flags: 0x1 the first sound after the jump is silent, 0x2 no
  // PlayerNotify_PositionChanged. E_FAIL for a frame not below the length.
  [[nodiscard]] HRESULT SetCurrentFrame(INT frame, INT flags);
  // The frame on screen while playing, else the position's.
  [[nodiscard]] HRESULT GetCurrentFrame(INT* frame);
  PlayState GetPlayState();
  // S_FALSE for a channel other than 0 or 1.
  [[nodiscard]] HRESULT GetAudioLevel(INT channel, double* level, double* peak);
  // S_FALSE when the playback thread does not run.
  [[nodiscard]] HRESULT RefreshDisplay(INT rerenderWhenPaused);

  void SetMode(INT mode);
  INT GetMode() const { return mode_.load(); }
  void SetNotifyCallback(PlayerNotifyCallback callback, void* context);

 protected:
  explicit CFilePlayerBase(IRovaLogger* logger);
  ~CFilePlayerBase() override;

  [[nodiscard]] virtual HRESULT GetTotalFrames(INT* total) = 0;
  [[nodiscard]] virtual HRESULT RenderAt(INT64 position, IRovaVideoFrameTuple* tuple, INT step) = 0;
  [[nodiscard]] virtual HRESULT RenderAudioAt(INT64 position, IRovaAudioFrame* audio, INT step) = 0;

  // The engine the derived class made; null to let it go. A failure leaves
  // none set.
  [[nodiscard]] HRESULT SetEngine(IRovaPlaybackEngine* engine);
  // The engine as set now, for callers on threads other than the one that
  // sets it (the level meter's, a cursor's).
  platform::ComPtr<IRovaPlaybackEngine> CurrentEngine();
  // The frame rate of the output pictures, for the meter's hold.
  void SetOutputFrameRate(UINT numerator, UINT denominator);
  // "MonitorThread" and "PositionChangedNotifyThread" live with the
  // preview; E_FAIL when one cannot start.
  [[nodiscard]] HRESULT StartWatchThreads();
  void StopWatchThreads();

  // The lock of the player's own operations, re-entrant.
  CCritSec& PlayerLock() { return playerLock_; }
  // The position jumped: the next sound block starts where it is computed,
  // not where the last one ended.
  void ForgetAudioCursors();
  // Both channels' peak holds back to no level (the meter always keeps
  // exactly two).
  void ResetHolds();

  // Read and cleared by the derived class's audio rendering.
  std::atomic<INT> silenceNextAudio_{0};
  // The first and the end sample (exclusive) of the last sound block read,
  // in the sample numbers of its file; -1 when unknown. Used by the playback
  // thread only, unset by jumps.
  std::atomic<INT64> audioCursorStart_{-1};
  std::atomic<INT64> audioCursorEnd_{-1};

 private:
  struct SET_CURRENT_FRAME_INFO {
    INT frame;
    DWORD requestTime;
    INT64 shownCountAtRequest;
    INT flags;
  };

  bool PlaybackRuns() const { return playbackRunning_.load(); }
  // The derived class's length; 0 when it cannot give it.
  INT TotalFrames();
  void Notify(UINT code, INT64 value);
  // The engine's progress sets the threads' events, or stops setting them.
  [[nodiscard]] HRESULT WatchEngine(IRovaPlaybackEngine* engine);
  void UnwatchEngine(IRovaPlaybackEngine* engine);
  void ParkProducer();
  // Takes back the request ParkProducer made.
  void ReleaseProducer();
  // The playback thread and the monitor look at the pause flag again.
  void WakeOnPauseChange();
  [[nodiscard]] HRESULT Synchronize();
  void ApplyStartPosition();
  bool InPlayRange(INT frame, INT total);
  [[nodiscard]] HRESULT AdvanceClock(bool loop);
  void PlaybackThread();
  void MonitorThread();
  void NotifyThread();
  void ReportReadFailure();
  void RangeEndTest(INT total, INT* latched);
  void SegmentEndTest(INT* latched);
  void UpdateMeter(INT64 tag, IRovaAudioFrame* audio, bool paused);
  void ClearMeter();

  const CRovaLog log_;
  CCritSec playerLock_;
  std::atomic<INT> mode_{0};
  platform::ComPtr<IRovaPlaybackEngine> engine_;
  PlayerNotifyCallback notifyCallback_ = nullptr;
  void* notifyContext_ = nullptr;
  std::atomic<INT> holdFrames_{0};

  CCritSec positionLock_;
  INT step_ = 16;
  INT64 position_ = 0;
  INT paused_ = 0;
  INT forceRender_ = 0;

  CCritSec renderLock_;
  std::unique_ptr<platform::Event> playbackStop_;
  std::thread playbackThread_;
  // Read by the watch threads; the thread object belongs to the player lock.
  std::atomic<bool> playbackRunning_{false};
  std::unique_ptr<platform::Event> pauseRequest_;
  std::unique_ptr<platform::Event> pauseAck_;
  // Wakes a parked, paused or waiting playback thread: the position, the
  // pause or the render request changed, or the park is over.
  platform::Event playbackWake_{platform::Event::ResetMode::Automatic};
  // Wakes a monitor with nothing to watch: play started, the pause or the
  // mode changed, or a read failed.
  platform::Event monitorWake_{platform::Event::ResetMode::Automatic};
  // Set by the engine as pictures are drawn or leave its queues, one for
  // each thread that waits on that: the playback thread for a free buffer,
  // the monitor for the screen to reach an end or to show every picture
  // read before a failure, the notify thread for a seek's picture.
  platform::Event playbackPicturesMoved_{platform::Event::ResetMode::Automatic};
  platform::Event monitorPicturesMoved_{platform::Event::ResetMode::Automatic};
  platform::Event notifyPicturesMoved_{platform::Event::ResetMode::Automatic};

  // The frame the playback thread could not read, for the monitor to
  // report; -1 when none is waiting.
  std::atomic<INT64> readFailedFrame_{-1};

  CCritSec notifyQueueLock_;
  std::list<std::shared_ptr<SET_CURRENT_FRAME_INFO>> seekRequests_;
  platform::Event seekQueued_{platform::Event::ResetMode::Automatic};
  std::unique_ptr<platform::Event> watchStop_;
  std::thread notifyThread_;
  std::thread monitorThread_;

  CCritSec inOutLock_;
  InOutList inOut_;

  CCritSec meterLock_;
  std::deque<std::pair<INT64, std::vector<double>>> levelHistory_;
  std::vector<PeakHold> peakHold_{2};
};
