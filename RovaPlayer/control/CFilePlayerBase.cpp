#include "RovaPlayer/control/CFilePlayerBase.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <utility>

#include "RovaPlayer/control/PlaySpeed.h"
#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kWaitForAudioMs = 5000;
constexpr DWORD kMeterIdleMs = 200;
constexpr DWORD kSeekReportMs = 10000;
constexpr INT64 kSeekReportFrames = 3;

bool IsSet(platform::Event& event) { return event.Wait(0) == WAIT_OBJECT_0; }

// The first pair from first on that holds a frame; pairs with in >= out are
// kept for their callers but never played.
template <typename Iterator>
Iterator FirstPlayable(Iterator first, Iterator end) {
  return std::find_if(first, end, [](const InOutList::Pair& pair) { return pair.in < pair.out; });
}

}  // namespace

CFilePlayerBase::CFilePlayerBase(IRovaLogger* logger) : log_(logger) {}

CFilePlayerBase::~CFilePlayerBase() { UnwatchEngine(engine_.Get()); }

HRESULT CFilePlayerBase::Initialize() {
  // Both events are manual-reset. IsSet tests with a wait, so an auto-reset request would be used
  // up by the first test and the producer would run on while a control call still changes its
  // state.
  pauseRequest_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  pauseAck_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  return S_OK;
}

HRESULT CFilePlayerBase::Uninitialize() {
  pauseRequest_.reset();
  pauseAck_.reset();
  return S_OK;
}

HRESULT CFilePlayerBase::SetEngine(IRovaPlaybackEngine* engine) {
  CAutoLock player(&playerLock_);
  if (engine == engine_.Get()) return S_OK;
  UnwatchEngine(engine_.Get());
  engine_ = nullptr;
  const HRESULT hr = WatchEngine(engine);
  if (SUCCEEDED(hr)) engine_ = platform::ComPtr(engine);
  return hr;
}

HRESULT CFilePlayerBase::WatchEngine(IRovaPlaybackEngine* engine) {
  if (!engine) return S_OK;
  for (platform::Event* moved : {&playbackPicturesMoved_, &monitorPicturesMoved_, &notifyPicturesMoved_}) {
    if (const HRESULT hr = engine->WatchPictures(moved); FAILED(hr)) {
      // The threads would wait for moves they are never told of.
      UnwatchEngine(engine);
      return hr;
    }
  }
  return S_OK;
}

void CFilePlayerBase::UnwatchEngine(IRovaPlaybackEngine* engine) {
  if (!engine) return;
  for (platform::Event* moved : {&playbackPicturesMoved_, &monitorPicturesMoved_, &notifyPicturesMoved_})
    engine->UnwatchPictures(moved);
}

void CFilePlayerBase::SetMode(INT mode) {
  mode_.exchange(mode);
  monitorWake_.Set();
}

// Returns a reference of its own, so the caller can go on using the engine without playerLock_,
// even if SetEngine replaces it meanwhile.
platform::ComPtr<IRovaPlaybackEngine> CFilePlayerBase::CurrentEngine() {
  CAutoLock player(&playerLock_);
  return engine_;
}

void CFilePlayerBase::SetOutputFrameRate(UINT numerator, UINT denominator) {
  holdFrames_ = PeakHoldFrames(numerator, denominator);
}

void CFilePlayerBase::ForgetAudioCursors() {
  audioCursorStart_ = -1;
  audioCursorEnd_ = -1;
}

void CFilePlayerBase::SetNotifyCallback(PlayerNotifyCallback callback, void* context) {
  CAutoLock player(&playerLock_);
  notifyCallback_ = callback;
  notifyContext_ = context;
}

void CFilePlayerBase::Notify(UINT code, INT64 value) {
  PlayerNotifyCallback callback = nullptr;
  void* context = nullptr;
  {
    // Copied as a pair, so that a concurrent SetNotifyCallback cannot mix an old callback with a
    // new context.
    CAutoLock player(&playerLock_);
    callback = notifyCallback_;
    context = notifyContext_;
  }
  if (callback) callback(code, value, context);
}

// --- IN/OUT pairs ---

HRESULT CFilePlayerBase::AddInOut(INT in, INT out) noexcept try {
  CAutoLock hold(&inOutLock_);
  inOut_.Add(in, out);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CFilePlayerBase::RemoveInOutAt(INT index) noexcept try {
  CAutoLock hold(&inOutLock_);
  return inOut_.RemoveAt(index);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CFilePlayerBase::RemoveInOut(INT in, INT out) noexcept try {
  CAutoLock hold(&inOutLock_);
  inOut_.Remove(in, out);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CFilePlayerBase::GetInOutCount() noexcept {
  CAutoLock hold(&inOutLock_);
  return inOut_.Count();
}

HRESULT CFilePlayerBase::GetInOut(INT index, INT* in, INT* out) noexcept try {
  CAutoLock hold(&inOutLock_);
  return inOut_.Get(index, in, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CFilePlayerBase::ClearInOut() noexcept try {
  CAutoLock hold(&inOutLock_);
  inOut_.Clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// --- audio control ---

HRESULT CFilePlayerBase::SetVolume(INT percent) noexcept {
  CAutoLock player(&playerLock_);
  platform::ComPtr<IRovaPlayerAudioControl> audio;
  if (!engine_ || FAILED(engine_.As(audio))) return E_NOINTERFACE;
  return audio->SetVolume(percent);
}

INT CFilePlayerBase::GetVolume() noexcept {
  CAutoLock player(&playerLock_);
  platform::ComPtr<IRovaPlayerAudioControl> audio;
  if (!engine_ || FAILED(engine_.As(audio))) return 0;
  return audio->GetVolume();
}

HRESULT CFilePlayerBase::SetMute(INT mute) noexcept {
  CAutoLock player(&playerLock_);
  platform::ComPtr<IRovaPlayerAudioControl> audio;
  if (!engine_ || FAILED(engine_.As(audio))) return E_NOINTERFACE;
  return audio->SetMute(mute);
}

INT CFilePlayerBase::GetMute() noexcept {
  CAutoLock player(&playerLock_);
  platform::ComPtr<IRovaPlayerAudioControl> audio;
  if (!engine_ || FAILED(engine_.As(audio))) return 0;
  return audio->GetMute();
}

// --- the producer handshake and the screen ---

INT CFilePlayerBase::TotalFrames() {
  INT total = 0;
  return SUCCEEDED(GetTotalFrames(&total)) ? total : 0;
}

void CFilePlayerBase::ParkProducer() {
  pauseAck_->Reset();
  pauseRequest_->Set();
  playbackWake_.Set();
  pauseAck_->Wait();
}

void CFilePlayerBase::ReleaseProducer() {
  pauseRequest_->Reset();
  playbackWake_.Set();
}

void CFilePlayerBase::WakeOnPauseChange() {
  playbackWake_.Set();
  monitorWake_.Set();
}

// Trims the engine to the frame on screen; S_OK when both calls succeeded.
HRESULT CFilePlayerBase::Synchronize() {
  if (!engine_) return E_FAIL;
  HRESULT hr = engine_->Pause(0, nullptr, nullptr);
  if (SUCCEEDED(hr)) hr = engine_->WaitForAudio(static_cast<INT>(kWaitForAudioMs));
  return hr;
}

// --- speed ---

HRESULT CFilePlayerBase::SetPlaySpeed(INT code) {
  CAutoLock player(&playerLock_);
  INT step = 0;
  if (!StepOfPlaySpeed(code, &step)) return E_FAIL;
  {
    CAutoLock position(&positionLock_);
    if (step_ == step) return S_OK;
  }
  if (!PlaybackRuns()) {
    CAutoLock position(&positionLock_);
    step_ = step;
    return S_OK;
  }
  ParkProducer();
  CAutoLock render(&renderLock_);
  CAutoLock position(&positionLock_);
  // Play goes on from the frame on screen, whether or not the queues were
  // trimmed in time.
  (void)Synchronize();
  INT64 frame = 0;
  const HRESULT hr = engine_ ? engine_->GetCurrentFrame(&frame) : E_FAIL;
  if (SUCCEEDED(hr)) {
    position_ = frame * 16;
    ForgetAudioCursors();
  }
  step_ = step;
  ReleaseProducer();
  return hr;
}

HRESULT CFilePlayerBase::GetPlaySpeed(INT* code) {
  if (!code) return E_POINTER;
  CAutoLock player(&playerLock_);
  CAutoLock position(&positionLock_);
  *code = PlaySpeedOfStep(step_);
  return S_OK;
}

// --- play, pause, stop ---

void CFilePlayerBase::ApplyStartPosition() {
  const bool segments = (mode_ & PlayerMode_SegmentPlay) != 0;
  const INT total = TotalFrames();
  CAutoLock position(&positionLock_);
  CAutoLock hold(&inOutLock_);
  if (segments && inOut_.Count() > 0) {
    for (auto pair = inOut_.Pairs().begin(); pair != inOut_.Pairs().end(); ++pair) {
      if (INT64{pair->in} * 16 <= position_ && position_ < INT64{pair->out - 1} * 16) {
        inOut_.SetCurrentSegment(pair);
        return;
      }
    }
    const auto& pairs = inOut_.Pairs();
    auto chosen = FirstPlayable(pairs.begin(), pairs.end());
    if (chosen == pairs.end()) return;
    if (step_ > 0) {
      position_ = INT64{chosen->in} * 16;
    } else {
      for (auto pair = chosen; pair != pairs.end(); ++pair)
        if (pair->in < pair->out) chosen = pair;
      position_ = INT64{chosen->out - 1} * 16;
    }
    inOut_.SetCurrentSegment(chosen);
    ForgetAudioCursors();
    return;
  }
  const bool pairs = inOut_.Count() > 0;
  const INT lo = pairs ? inOut_.RangeIn() : 0;
  const INT hi = pairs ? inOut_.RangeOut() - 1 : total - 1;
  if (position_ < INT64{lo} * 16 || position_ >= INT64{hi} * 16) {
    position_ = INT64{step_ > 0 ? lo : hi} * 16;
    ForgetAudioCursors();
  }
}

HRESULT CFilePlayerBase::Play(INT preroll) {
  CAutoLock player(&playerLock_);
  ApplyStartPosition();
  if (PlaybackRuns()) {
    bool paused = false;
    {
      CAutoLock position(&positionLock_);
      paused = paused_ != 0;
    }
    if (paused) {
      const HRESULT hr = PlayPause(1);
      if (FAILED(hr)) return hr;
    }
    return S_FALSE;
  }
  try {
    playbackStop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
    playbackThread_ = std::thread(&CFilePlayerBase::PlaybackThread, this);
  } catch (const std::exception&) {
    // Nothing started: the player stays stopped.
    playbackStop_.reset();
    log_.Error(L"PlaybackThread could not start");
    return E_FAIL;
  }
  playbackRunning_ = true;
  monitorWake_.Set();
  const HRESULT hr = engine_ ? engine_->Play(preroll) : E_FAIL;
  if (SUCCEEDED(hr)) Notify(PlayerNotify_Started, 0);
  return hr;
}

HRESULT CFilePlayerBase::PlayPause(INT allowResume) {
  CAutoLock player(&playerLock_);
  if (!PlaybackRuns()) {
    INT step = 0;
    {
      CAutoLock position(&positionLock_);
      step = std::exchange(step_, 16);
      paused_ = 1;
    }
    silenceNextAudio_ = 1;
    const HRESULT hr = Play(0);
    if (!PlaybackRuns()) {
      // The thread did not start: the player stays as it was.
      CAutoLock position(&positionLock_);
      step_ = step;
      paused_ = 0;
      silenceNextAudio_ = 0;
    }
    return hr;
  }
  bool wasPaused = false;
  {
    CAutoLock position(&positionLock_);
    wasPaused = paused_ != 0;
  }
  HRESULT hr = S_OK;
  if (wasPaused) {
    if (!allowResume) return S_FALSE;
    const INT total = TotalFrames();
    CAutoLock render(&renderLock_);
    CAutoLock position(&positionLock_);
    const INT64 last = INT64{total} * 16 - 16;
    if (position_ < 0 || position_ >= last) position_ = step_ > 0 ? 0 : last;
    ForgetAudioCursors();
    if (engine_) {
      hr = engine_->Reset();
      if (SUCCEEDED(hr)) {
        // Play goes on after the position's frame, which is drawn first when
        // it is not on screen: play starts over at the other end, or the
        // reset let go of the picture the pause kept before it was drawn.
        INT64 onScreen = -1;  // stays when it cannot be read: the frame is drawn again
        (void)engine_->GetCurrentFrame(&onScreen);
        if (onScreen != position_ / 16) forceRender_ = 1;
        hr = engine_->Play(5);
      }
    }
    paused_ = 0;
  } else {
    ParkProducer();
    CAutoLock render(&renderLock_);
    CAutoLock position(&positionLock_);
    INT64 frame = 0;
    hr = engine_ ? engine_->Pause(0, nullptr, &frame) : E_FAIL;
    if (SUCCEEDED(hr)) hr = engine_->WaitForAudio(static_cast<INT>(kWaitForAudioMs));
    if (SUCCEEDED(hr)) {
      position_ = frame * 16;
      ForgetAudioCursors();
      hr = S_OK;
    }
    // Paused before the producer is let go: a pass between the move to the
    // frame on screen and the pause would play on from that frame, and the
    // resume after it would take the next one as shown.
    paused_ = 1;
    ReleaseProducer();
  }
  WakeOnPauseChange();
  Notify(wasPaused ? PlayerNotify_Resumed : PlayerNotify_Paused, 0);
  return hr;
}

HRESULT CFilePlayerBase::Stop() {
  CAutoLock player(&playerLock_);
  if (engine_) {
    CAutoLock render(&renderLock_);
    // The player stops whatever the engine answers: the thread ends below.
    (void)engine_->Reset();
    Notify(PlayerNotify_Stopped, 0);
  }
  if (playbackStop_) {
    playbackStop_->Set();
    if (playbackThread_.joinable()) playbackThread_.join();
    playbackStop_.reset();
    playbackRunning_ = false;
  }
  CAutoLock position(&positionLock_);
  step_ = 16;
  position_ = 0;
  paused_ = 0;
  forceRender_ = 0;
  ForgetAudioCursors();
  return S_OK;
}

PlayState CFilePlayerBase::GetPlayState() {
  CAutoLock player(&playerLock_);
  if (!PlaybackRuns()) return PlayState_Stopped;
  CAutoLock position(&positionLock_);
  return paused_ ? PlayState_Paused : PlayState_Playing;
}

// --- seeking and the frame on screen ---

HRESULT CFilePlayerBase::SetCurrentFrame(INT frame, INT flags) {
  CAutoLock player(&playerLock_);
  const INT total = TotalFrames();
  if (frame >= total) return E_FAIL;
  const bool pauseOnSeek = (mode_ & PlayerMode_PauseOnSeek) != 0;
  // The pause flag is set whatever the engine answers; the seek goes on.
  if (pauseOnSeek) (void)PlayPause(0);
  const bool runs = PlaybackRuns();
  if (runs) ParkProducer();
  INT64 shown = 0;
  {
    CAutoLock render(&renderLock_);
    CAutoLock position(&positionLock_);
    if (runs && engine_) {
      // The seek moves the position whether or not the queues were trimmed
      // in time.
      (void)engine_->Pause(2, nullptr, nullptr);
      (void)engine_->WaitForAudio(static_cast<INT>(kWaitForAudioMs));
    }
    position_ = INT64{frame} * 16;
    audioCursorEnd_ = -1;
    if (runs) {
      // The playback thread passes over a position that changed together
      // with the pause: a pause it has not seen yet must not take the seek.
      forceRender_ = 1;
      if (flags & 0x1) silenceNextAudio_ = 1;
    }
    if (engine_) (void)engine_->GetShownCount(&shown);  // 0 when it cannot be read
    if (runs) ReleaseProducer();
    CAutoLock queue(&notifyQueueLock_);
    seekRequests_.push_back(std::make_shared<SET_CURRENT_FRAME_INFO>(
        SET_CURRENT_FRAME_INFO{frame, platform::GetTickCount(), shown, flags}));
    seekQueued_.Set();
  }
  return S_OK;
}

HRESULT CFilePlayerBase::GetCurrentFrame(INT* frame) {
  if (!frame) return E_POINTER;
  // While the thread runs, the answer is the frame on screen, which trails position_.
  if (const auto engine = CurrentEngine(); PlaybackRuns() && engine) {
    INT64 shown = 0;
    const HRESULT hr = engine->GetCurrentFrame(&shown);
    if (SUCCEEDED(hr)) *frame = static_cast<INT>(shown);
    return hr;
  }
  CAutoLock position(&positionLock_);
  *frame = static_cast<INT>(position_ / 16);
  return S_OK;
}

HRESULT CFilePlayerBase::RefreshDisplay(INT rerenderWhenPaused) {
  CAutoLock player(&playerLock_);
  if (!PlaybackRuns()) return S_FALSE;
  ParkProducer();
  CAutoLock render(&renderLock_);
  CAutoLock position(&positionLock_);
  (void)Synchronize();  // as in SetPlaySpeed
  INT64 frame = 0;
  const HRESULT hr = engine_ ? engine_->GetCurrentFrame(&frame) : E_FAIL;
  if (SUCCEEDED(hr)) {
    position_ = frame * 16;
    ForgetAudioCursors();
  }
  if (rerenderWhenPaused && paused_) {
    forceRender_ = 1;
    silenceNextAudio_ = 1;
  }
  ReleaseProducer();
  return hr;
}

// --- the clock ---

bool CFilePlayerBase::InPlayRange(INT frame, INT total) {
  CAutoLock hold(&inOutLock_);
  if (inOut_.Count() == 0) return frame >= 0 && frame < total;
  for (const InOutList::Pair& pair : inOut_.Pairs())
    if (pair.in <= frame && frame < pair.out) return true;
  return false;
}

// One step of the position, under the position lock.
HRESULT CFilePlayerBase::AdvanceClock(bool loop) {
  CAutoLock hold(&inOutLock_);
  const auto& pairs = inOut_.Pairs();
  if ((mode_ & PlayerMode_SegmentPlay) && !pairs.empty()) {
    auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const InOutList::Pair& p) {
      return INT64{p.in} * 16 <= position_ && position_ < INT64{p.out} * 16;
    });
    if (pair == pairs.end()) return E_FAIL;
    const INT64 next = position_ + step_;
    if (INT64{pair->in} * 16 <= next && next < INT64{pair->out} * 16) {
      position_ = next;
      return S_OK;
    }
    // Empty pairs are passed over: they hold no frame to play.
    const auto nonEmpty = [](const InOutList::Pair& p) { return p.in < p.out; };
    if (step_ > 0) {
      auto following = std::find_if(std::next(pair), pairs.end(), nonEmpty);
      if (following == pairs.end() && loop) following = std::find_if(pairs.begin(), pairs.end(), nonEmpty);
      if (following != pairs.end()) {
        pair = following;
        position_ = INT64{pair->in} * 16;
      } else {
        // The last frame of the last segment, however far the step went.
        position_ = INT64{pair->out - 1} * 16;
      }
    } else {
      auto earlier = pairs.end();
      for (auto p = pairs.begin(); p != pair; ++p)
        if (nonEmpty(*p)) earlier = p;
      if (earlier == pairs.end() && loop)
        for (auto p = std::next(pair); p != pairs.end(); ++p)
          if (nonEmpty(*p)) earlier = p;
      if (earlier != pairs.end()) {
        pair = earlier;
        position_ = INT64{pair->out - 1} * 16;
      } else {
        position_ = INT64{pair->in} * 16;
      }
    }
    inOut_.SetCurrentSegment(pair);
    return S_OK;
  }
  const INT total = TotalFrames();
  const bool anyPair = inOut_.Count() > 0;
  const INT64 lo = anyPair ? inOut_.RangeIn() : 0;
  const INT64 hi = anyPair ? inOut_.RangeOut() - 1 : total - 1;
  position_ += step_;
  if (position_ < lo * 16) position_ = (loop ? hi : lo) * 16;
  if (position_ > hi * 16) position_ = (loop ? lo : hi) * 16;
  return S_OK;
}

void CFilePlayerBase::PlaybackThread() {
  platform::SetCurrentThreadName(L"PlaybackThread");
  INT64 lastPosition = -1;
  // The position whose pictures could not be read: play does not go on
  // past it until the position is moved.
  INT64 stalledAt = -1;
  DWORD lastRenderTime = 0;
  ClearMeter();
  bool lastPaused = false;
  {
    CAutoLock position(&positionLock_);
    lastPaused = paused_ != 0;
  }
  platform::Event* const wakers[] = {playbackStop_.get(), &playbackWake_};
  // Also woken by the engine: a buffer freed, the screen moved on.
  platform::Event* const wakersOrEngine[] = {playbackStop_.get(), &playbackWake_, &playbackPicturesMoved_};
  for (;;) {
    if (IsSet(*playbackStop_)) return;
    if (IsSet(*pauseRequest_)) {
      pauseAck_->Set();
      // Parked until the request is taken back.
      if (platform::WaitForMultipleEvents(wakers, false, INFINITE) == WAIT_OBJECT_0) return;
      continue;
    }
    HRESULT result = S_OK;
    bool readFailed = false;
    INT64 p = 0;
    INT step = 0;
    bool paused = false;
    {
      CAutoLock render(&renderLock_);
      bool force = false;
      {
        CAutoLock position(&positionLock_);
        step = step_;
        p = position_;
        paused = paused_ != 0;
        force = forceRender_ != 0;
        forceRender_ = 0;
      }
      if ((p != lastPosition && paused == lastPaused) || force) {
        const INT total = TotalFrames();
        if (InPlayRange(static_cast<INT>(p / 16), total) || paused) {
          platform::ComPtr<IRovaVideoFrameTuple> tuple;
          platform::ComPtr<IRovaAudioFrame> audio;
          result = engine_ ? engine_->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1)
                           : E_FAIL;
          if (SUCCEEDED(result)) result = RenderAt(p, tuple.Get(), step);
          if (FAILED(result) && tuple) {
            // The screen keeps the picture it has; the clock waits here.
            (void)engine_->Discard();  // it only tells whether anything was handed out
            readFailed = true;
          } else if (SUCCEEDED(result)) {
            tuple->SetTag(static_cast<UINT64>(p / 16));
            result = RenderAudioAt(p, audio.Get(), step);
            if (SUCCEEDED(result)) {
              UpdateMeter(p / 16, audio.Get(), paused);
              lastRenderTime = platform::GetTickCount();
            }
            // S_FALSE when a reset took the tuple back; a failure when the
            // sound could not be fitted to the frame or the output refused
            // it, which the engine logs, and the picture plays without it.
            // Play goes on either way: the picture is queued once, so
            // reading it again would show it twice.
            (void)engine_->Commit();
          }
        }
      } else if (paused != lastPaused && paused) {
        lastRenderTime = platform::GetTickCount();
      }
    }
    // The position moved on: the next one is due at once.
    bool moved = false;
    // Paused on a position that did not move: nothing is to be done until
    // the player moves it, asks for a render, parks the thread, resumes or
    // stops.
    bool still = false;
    if (readFailed) {
      // Not tried again until the position moves or a render is asked for.
      lastPosition = p;
      lastPaused = paused;
      stalledAt = p;
      {
        CAutoLock queue(&notifyQueueLock_);
        seekRequests_.remove_if([&](const auto& request) { return request->frame == p / 16; });
      }
      readFailedFrame_ = p / 16;
      monitorWake_.Set();
    } else if (SUCCEEDED(result)) {
      lastPosition = p;
      lastPaused = paused;
      CAutoLock position(&positionLock_);
      if (stalledAt >= 0 && position_ != stalledAt) {
        // Moved away before the failure was reported: it no longer stands.
        stalledAt = -1;
        readFailedFrame_ = -1;
      }
      // A position outside every segment stays where it is. A pass that
      // began paused does not move it either: a resume since then takes the
      // position as the frame on screen, and the next pass plays on from it.
      if (!paused && stalledAt < 0) (void)AdvanceClock((mode_ & PlayerMode_Loop) != 0);
      moved = position_ != p;
    }
    if (readFailed || SUCCEEDED(result)) {
      CAutoLock position(&positionLock_);
      still = paused && paused_ && position_ == p && !forceRender_;
    }
    const DWORD sinceRender = platform::GetTickCount() - lastRenderTime;
    const bool meterIdle = sinceRender > kMeterIdleMs;
    if (paused && meterIdle) {
      if (mode_ & PlayerMode_KeepMeterHistory)
        ResetHolds();
      else
        ClearMeter();
    }
    if (moved) continue;
    // Paused, the meter falls idle a while after the last render.
    const DWORD timeout = paused && !meterIdle ? kMeterIdleMs + 1 - sinceRender : INFINITE;
    // Else the engine had no buffer free, or play stands at the range's end,
    // outside every pair or on a picture that cannot be read: the next pass
    // has something to do only once the player's state changes or the
    // engine's pictures move on (as the screen gets to an end or a failure,
    // the monitor pauses). A move since the look has left its event set.
    const auto waitFor = still ? std::span<platform::Event* const>(wakers) : wakersOrEngine;
    if (platform::WaitForMultipleEvents(waitFor, false, timeout) == WAIT_OBJECT_0) return;
  }
}

// --- the watch threads ---

HRESULT CFilePlayerBase::StartWatchThreads() {
  if (watchStop_) return S_FALSE;
  try {
    // The event comes first, as both threads wait on it. If the second thread cannot start,
    // StopWatchThreads joins the first; destroying a std::thread that is still joinable would end
    // the process.
    watchStop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
    monitorThread_ = std::thread(&CFilePlayerBase::MonitorThread, this);
    notifyThread_ = std::thread(&CFilePlayerBase::NotifyThread, this);
  } catch (const std::exception&) {
    StopWatchThreads();
    log_.Error(L"watch threads could not start");
    return E_FAIL;
  }
  return S_OK;
}

// Must not run on either watch thread, which it joins, nor with playerLock_ held, since both
// threads take that lock through CurrentEngine.
void CFilePlayerBase::StopWatchThreads() {
  if (!watchStop_) return;
  watchStop_->Set();
  if (monitorThread_.joinable()) monitorThread_.join();
  if (notifyThread_.joinable()) notifyThread_.join();
  watchStop_.reset();
}

void CFilePlayerBase::MonitorThread() {
  platform::SetCurrentThreadName(L"MonitorThread");
  const INT total = TotalFrames();
  INT latched = 0;
  // The engine's shown count when play (re)started: until a later frame is
  // on screen, the frame the engine reports is the one shown before, which
  // must not count as an end reached by this play.
  bool watching = false;
  INT64 shownAtStart = 0;
  // Stopped, paused or looping, and no failure to report: nothing to watch
  // until the player's state changes. Else what is watched changes as the
  // screen moves on.
  bool idle = false;
  platform::Event* const wakers[] = {watchStop_.get(), &monitorWake_, &monitorPicturesMoved_};
  const auto waitFor = [&] { return std::span<platform::Event* const>(wakers).first(idle ? 2 : 3); };
  while (platform::WaitForMultipleEvents(waitFor(), false, INFINITE) != WAIT_OBJECT_0) {
    ReportReadFailure();
    bool paused = false;
    bool loop = false;
    {
      CAutoLock position(&positionLock_);
      paused = paused_ != 0;
      loop = (mode_ & PlayerMode_Loop) != 0;
    }
    if (paused) latched = 1;
    const platform::ComPtr<IRovaPlaybackEngine> engine = CurrentEngine();
    idle = false;
    if (!PlaybackRuns() || paused || loop || !engine) {
      watching = false;
      idle = readFailedFrame_ < 0;
      continue;
    }
    INT64 shown = 0;
    (void)engine->GetShownCount(&shown);  // 0 when it cannot be read
    if (!watching) {
      watching = true;
      shownAtStart = shown;
    }
    if (shown <= shownAtStart) continue;
    bool segments = false;
    {
      CAutoLock hold(&inOutLock_);
      segments = (mode_ & PlayerMode_SegmentPlay) && inOut_.Count() > 0;
    }
    if (segments)
      SegmentEndTest(&latched);
    else
      RangeEndTest(total, &latched);
  }
}

// While playing, the failure is told once the screen has shown every
// picture read before it, and play pauses on the last of them.
void CFilePlayerBase::ReportReadFailure() {
  if (readFailedFrame_ < 0) return;
  bool playing = false;
  {
    CAutoLock position(&positionLock_);
    playing = PlaybackRuns() && !paused_;
  }
  INT ready = 0;
  if (const auto engine = CurrentEngine(); playing && engine) (void)engine->GetQueueState(&ready, nullptr);
  if (ready > 0) return;
  const INT64 frame = readFailedFrame_.exchange(-1);
  if (frame < 0) return;
  log_.Error(L"the picture of frame %d cannot be read", static_cast<INT>(frame));
  Notify(PlayerNotify_ReadFailed, frame);
  if (playing) (void)PlayPause(0);  // the pause flag is set whatever the engine answers
}

void CFilePlayerBase::RangeEndTest(INT total, INT* latched) {
  INT count = 0;
  INT lo = 0;
  INT hi = total;
  {
    CAutoLock hold(&inOutLock_);
    count = inOut_.Count();
    if (count > 0) {
      lo = inOut_.RangeIn();
      hi = inOut_.RangeOut();
    }
  }
  INT step = 0;
  {
    CAutoLock position(&positionLock_);
    step = step_;
  }
  INT current = 0;
  if (FAILED(GetCurrentFrame(&current))) return;
  if (step > 0) {
    if (current < hi - 1) {
      *latched = 0;
      return;
    }
    if (!*latched) {
      Notify(count > 0 ? PlayerNotify_OutReached : PlayerNotify_EndReached, 0);
      (void)PlayPause(0);  // as in ReportReadFailure
    }
    *latched = 1;
  } else if (step < 0) {
    if (current > lo) {
      *latched = 0;
      return;
    }
    if (!*latched) {
      Notify(count > 0 ? PlayerNotify_InReached : PlayerNotify_StartReached, 0);
      (void)PlayPause(0);
    }
    *latched = 1;
  } else {
    *latched = 0;
  }
}

void CFilePlayerBase::SegmentEndTest(INT* latched) {
  INT step = 0;
  {
    CAutoLock position(&positionLock_);
    step = step_;
  }
  INT current = 0;
  if (step == 0 || FAILED(GetCurrentFrame(&current))) {
    *latched = 0;
    return;
  }
  bool reached = false;
  {
    CAutoLock hold(&inOutLock_);
    const auto& pairs = inOut_.Pairs();
    const auto first = FirstPlayable(pairs.begin(), pairs.end());
    if (first == pairs.end()) return;
    auto last = first;
    for (auto pair = first; pair != pairs.end(); ++pair)
      if (pair->in < pair->out) last = pair;
    if (step > 0) {
      // The screen must be in the last segment, at its last frame.
      if (inOut_.CurrentSegment() != last) {
        *latched = 0;
        return;
      }
      for (auto pair = pairs.begin(); pair != pairs.end(); ++pair)
        if (pair != last && pair->in <= current && current < pair->out) return;
      reached = current >= last->out - 1;
    } else {
      // Backward play goes from the last pair to the first: it ends once the
      // first segment is being played and the screen is at its IN.
      if (inOut_.CurrentSegment() != first) {
        *latched = 0;
        return;
      }
      reached = current <= first->in;
    }
  }
  if (!reached) {
    *latched = 0;
    return;
  }
  if (*latched) return;
  *latched = 1;
  Notify(step > 0 ? PlayerNotify_OutReached : PlayerNotify_InReached, 0);
  (void)PlayPause(0);
}

void CFilePlayerBase::NotifyThread() {
  platform::SetCurrentThreadName(L"PositionChangedNotifyThread");
  platform::Event* const wakers[] = {watchStop_.get(), &seekQueued_, &notifyPicturesMoved_};
  for (;;) {
    const platform::ComPtr<IRovaPlaybackEngine> engine = CurrentEngine();
    INT64 shown = -1;
    INT64 count = 0;
    if (engine) {
      // Either stays as set when it cannot be read: no request matches -1.
      (void)engine->GetCurrentFrame(&shown);
      (void)engine->GetShownCount(&count);
    }
    const DWORD now = platform::GetTickCount();
    std::vector<std::shared_ptr<SET_CURRENT_FRAME_INFO>> done;
    bool waiting = false;
    // Until the oldest seek left is told however the screen went.
    DWORD timeout = INFINITE;
    {
      CAutoLock queue(&notifyQueueLock_);
      for (auto request = seekRequests_.begin(); request != seekRequests_.end();) {
        const SET_CURRENT_FRAME_INFO& r = **request;
        if (r.frame == shown || count - r.shownCountAtRequest > kSeekReportFrames ||
            now - r.requestTime > kSeekReportMs) {
          done.push_back(*request);
          request = seekRequests_.erase(request);
        } else {
          timeout = std::min(timeout, kSeekReportMs + 1 - (now - r.requestTime));
          ++request;
        }
      }
      waiting = !seekRequests_.empty();
    }
    for (const auto& request : done)
      if (!(request->flags & 0x2)) Notify(PlayerNotify_PositionChanged, request->frame);
    // A seek waits for the screen to move; without one there is nothing to
    // look at until one is queued. A seek queued or a move of the screen
    // since the look has left its event set.
    const auto waitFor = std::span<platform::Event* const>(wakers).first(waiting ? 3 : 2);
    const DWORD woken = platform::WaitForMultipleEvents(waitFor, false, timeout);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) return;
  }
}

// --- the level meter ---

void CFilePlayerBase::UpdateMeter(INT64 tag, IRovaAudioFrame* audio, bool paused) {
  const auto levels = platform::QueryAs<IRovaAudioFrame2>(audio);
  if (!levels) return;
  platform::ComPtr<IRovaAudioInfo> format;
  INT channels = 0;
  if (SUCCEEDED(audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) && format) channels = format->GetChannels();
  const INT holdFrames = holdFrames_.load();
  INT depth = 0;
  if (engine_) (void)engine_->GetQueueState(nullptr, &depth);  // no history kept when it cannot be read
  CAutoLock meter(&meterLock_);
  std::vector<double> frameLevels;
  for (INT i = 0; i < channels && i < static_cast<INT>(peakHold_.size()); ++i) {
    double level = kNoLevel;
    if (FAILED(levels->GetChannelLevel(i, &level))) continue;
    frameLevels.push_back(level);
    peakHold_[static_cast<size_t>(i)].Update(level, holdFrames, paused);
  }
  levelHistory_.emplace_back(tag, std::move(frameLevels));
  while (static_cast<INT>(levelHistory_.size()) > depth) levelHistory_.pop_front();
}

void CFilePlayerBase::ResetHolds() {
  CAutoLock meter(&meterLock_);
  for (PeakHold& hold : peakHold_) hold = {};
}

void CFilePlayerBase::ClearMeter() {
  CAutoLock meter(&meterLock_);
  levelHistory_.clear();
  for (PeakHold& hold : peakHold_) hold = {};
}

HRESULT CFilePlayerBase::GetAudioLevel(INT channel, double* level, double* peak) {
  if (level) *level = kNoLevel;
  if (peak) *peak = kNoLevel;
  if (channel < 0 || channel >= static_cast<INT>(peakHold_.size())) return S_FALSE;
  INT64 shown = 0;
  const auto engine = CurrentEngine();
  // The level is that of the frame on screen, found by its tag, while the peak below comes from
  // the sound read so far. The engine is asked before meterLock_ is taken.
  if (PlaybackRuns() && engine && SUCCEEDED(engine->GetCurrentFrame(&shown))) {
    CAutoLock meter(&meterLock_);
    for (const auto& [tag, levels] : levelHistory_) {
      if (tag != shown || static_cast<INT>(levels.size()) <= channel) continue;
      if (level) *level = levels[static_cast<size_t>(channel)];
      break;
    }
  }
  CAutoLock meter(&meterLock_);
  if (peak) *peak = peakHold_[static_cast<size_t>(channel)].peak;
  return S_OK;
}
