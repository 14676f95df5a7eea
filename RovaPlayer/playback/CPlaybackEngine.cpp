#include "RovaPlayer/playback/CPlaybackEngine.h"

#include <cstdint>
#include <iterator>

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaPlayer/audio/AudioOutputChoice.h"
#include "RovaPlayer/audio/SystemAudioDevices.h"
#include "RovaVideoFrame.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/win/Thread.h"

namespace {

constexpr INT kMinimumQueueDepth = 64;
constexpr INT kOutputChannels = 2;
constexpr INT kOutputRate = 48000;
constexpr INT kOutputBits = 16;
// Pictures this many frames behind the sound are dropped unseen.
constexpr INT kLateFrames = 3;
constexpr DWORD kProducerWaitMs = 10000;

// What a change of progress_ is about, beside the sound outputs' topic; each
// wait names those that can end it.
using Topics = ProgressSignal::Topics;
constexpr Topics kSound = ProgressSignal::kSoundTopic;
// Committed: the ready queue grew and the producer's tuples left it.
constexpr Topics kCommitted = 2;
// The producer's tuples went back unfilled.
constexpr Topics kDiscarded = 4;
// The screen took a picture off the ready queue.
constexpr Topics kTaken = 8;
// Tuples went free: drawn and let go by the screen, retired late or trimmed
// off the queues with their sound.
constexpr Topics kFreed = 16;
// A pause, reset or stop began.
constexpr Topics kInterrupted = 32;
// A pause or reset is over.
constexpr Topics kResumed = 64;

bool IsSet(platform::Event& event) { return event.Wait(0) == WAIT_OBJECT_0; }

// Whether anyone but the tuple still holds one of its frames: a renderer
// reads a frame it was handed, where it lies, until it lets go of it, so the
// frame must not be filled again before.
bool FramesHeldElsewhere(IRovaVideoFrameTuple* tuple) {
  const INT count = tuple->GetCount();
  for (INT i = 0; i < count; ++i) {
    platform::ComPtr<IRovaVideoFrame> frame;
    if (FAILED(tuple->GetAt(i, frame.ReleaseAndGetAddressOf())) || !frame) continue;
    frame->AddRef();
    // The tuple's reference, this one and the one just taken.
    if (frame->Release() > 2) return true;
  }
  return false;
}

}  // namespace

HRESULT CreatePlaybackEngine(IRovaPlaybackEngine** out, IRovaPreview* preview,
                             const std::vector<RovaPreviewTrackParam>& tracks, IRovaLogger* logger) {
  return CreatePlaybackEngine(out, preview, tracks, logger,
                              [](IAudioPlayer** player, INT capacity, INT channels, INT samplesPerSecond,
                                 INT bitsPerSample, IRovaLogger* outputLogger) {
                                return CreateAudioOutput(player, capacity, channels, samplesPerSecond, bitsPerSample,
                                                         outputLogger, SystemAudioDevices(outputLogger));
                              });
}

HRESULT CreatePlaybackEngine(IRovaPlaybackEngine** out, IRovaPreview* preview,
                             const std::vector<RovaPreviewTrackParam>& tracks, IRovaLogger* logger,
                             AudioOutputMaker makeOutput) {
  if (!preview || !makeOutput) return E_POINTER;
  return platform::CreateComObject<CPlaybackEngine, IRovaPlaybackEngine>(
      out, [](CPlaybackEngine& engine) { return engine.Initialize(); }, preview, tracks, logger, std::move(makeOutput));
}

CPlaybackEngine::CPlaybackEngine(IRovaPreview* preview, const std::vector<RovaPreviewTrackParam>& tracks,
                                 IRovaLogger* logger, AudioOutputMaker makeOutput)
    : log_(logger), makeOutput_(std::move(makeOutput)), preview_(preview) {
  for (const RovaPreviewTrackParam& track : tracks)
    tracks_.push_back({platform::ComPtr<IRovaVideoInfo>(track.format), platform::ComPtr<ID3D11Device>(track.device)});
}

CPlaybackEngine::~CPlaybackEngine() {
  Reset();
  Stop();
  if (preview_) preview_->DestroyWindows();
}

HRESULT CPlaybackEngine::Initialize() {
  CAutoLock api(&apiLock_);
  std::vector<RovaPreviewTrackParam> params;
  for (const Track& track : tracks_) params.push_back({track.format.Get(), track.device.Get()});
  // The preview may fill a missing format into the array; the clone is its
  // and goes with the array.
  const HRESULT hr = preview_->CreatePreviewParentWindow(static_cast<INT>(params.size()), params.data(),
                                                         static_cast<IRovaPreviewVideoCallback*>(this), nullptr);
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].format && params[i].format != tracks_[i].format.Get()) params[i].format->Release();
  return hr;
}

bool CPlaybackEngine::VideoRate(UINT* numerator, UINT* denominator) const {
  for (const Track& track : tracks_) {
    if (!track.format) continue;
    const UINT64 rate = track.format->GetFrameRate();
    *numerator = static_cast<UINT>(RovaPairFirst(rate));
    *denominator = static_cast<UINT>(RovaPairSecond(rate));
    // A rate of 0 frames a second has no frame duration to divide by.
    return *numerator != 0 && *denominator != 0;
  }
  return false;
}

HRESULT CPlaybackEngine::SetQueueDepth(INT n) noexcept {
  {
    CAutoLock audio(&audioLock_);
    if (output_) return E_INVALIDARG;
  }
  queueDepth_ = n <= kMinimumQueueDepth ? kMinimumQueueDepth : n;
  return S_OK;
}

HRESULT CPlaybackEngine::Start() noexcept {
  return platform::GuardResult([&]() -> HRESULT {
    CAutoLock api(&apiLock_);
    if (started_) return S_FALSE;
    busy_.Reset();
    HRESULT hr = CreateOutput();
    if (SUCCEEDED(hr)) hr = CreateTuples();
    if (SUCCEEDED(hr)) {
      CAutoLock audio(&audioLock_);
      hr = output_->StartMonitor();
    }
    // The preview's thread pulls as soon as it runs.
    if (SUCCEEDED(hr)) {
      running_ = true;
      hr = preview_->StartThread();
    }
    if (FAILED(hr)) {
      // Nothing of a failed start stays: the next Start begins afresh.
      running_ = false;
      Interrupt();
      ReleasePlayback();
      return hr;
    }
    started_ = 1;
    return S_OK;
  });
}

HRESULT CPlaybackEngine::CreateOutput() {
  log_.Info(L"create audio player");
  CAutoLock audio(&audioLock_);
  HRESULT hr = CreateRovaAudioInfo(audioFormat_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  audioFormat_->SetChannels(kOutputChannels);
  audioFormat_->SetBitsPerSample(kOutputBits);
  audioFormat_->SetSamplesPerSec(kOutputRate);
  hr = makeOutput_(&output_, queueDepth_, kOutputChannels, kOutputRate, kOutputBits, log_.Get());
  if (FAILED(hr)) return hr;
  output_->SetProgressSignal(&progress_);
  volume_.Adopt();
  UINT numerator = 0;
  UINT denominator = 0;
  if (!VideoRate(&numerator, &denominator)) {
    log_.Error(L"no video track");
    return E_FAIL;
  }
  hr = CreateRovaSampleCalc(sampleCounter_.ReleaseAndGetAddressOf(), kOutputRate, RovaMakePair(numerator, denominator),
                            log_.Get());
  if (FAILED(hr)) return hr;
  return CreateRovaSamplingRateConverter(rateConverter_.ReleaseAndGetAddressOf(), log_.Get());
}

HRESULT CPlaybackEngine::MakeTuple(Tuple* out) {
  std::vector<platform::ComPtr<IRovaVideoFrame>> frames(tracks_.size());
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    const Track& track = tracks_[i];
    if (!track.format) continue;
    HRESULT hr = E_FAIL;
    if (track.device && SUCCEEDED(CheckRovaD3D11TextureVideoFrameSupport(track.format.Get(), track.device.Get())))
      hr = CreateRovaD3D11TextureVideoFrame(frames[i].ReleaseAndGetAddressOf(), track.format.Get(), track.device.Get(),
                                            log_.Get());
    else
      hr = CreateRovaSystemMemoryVideoFrame(frames[i].ReleaseAndGetAddressOf(), track.format.Get(), log_.Get());
    if (FAILED(hr)) {
      log_.Error(L"create video frame failed");
      return hr;
    }
  }
  std::vector<IRovaVideoFrame*> pointers;
  for (const auto& frame : frames) pointers.push_back(frame.Get());
  const HRESULT hr = CreateRovaVideoFrameTuple(out->ReleaseAndGetAddressOf(), static_cast<INT>(pointers.size()),
                                               pointers.data(), log_.Get());
  if (FAILED(hr)) log_.Error(L"create video frame tuple failed");
  return hr;
}

HRESULT CPlaybackEngine::CreateTuples() {
  const INT depth = queueDepth_;
  for (INT i = 0; i < depth; ++i) {
    Tuple tuple;
    const HRESULT hr = MakeTuple(&tuple);
    if (FAILED(hr)) return hr;
    CAutoLock queue(&queueLock_);
    free_.push_back(std::move(tuple));
  }
  CAutoLock queue(&queueLock_);
  CAutoLock audio(&audioLock_);
  HRESULT hr = CreateRovaAudioFrame(audioFrame_.ReleaseAndGetAddressOf(), audioFormat_.Get(), log_.Get());
  if (SUCCEEDED(hr))
    hr = CreateRovaBuffer(audioBuffer_.ReleaseAndGetAddressOf(), audioFormat_->GetBlockAlign(), log_.Get());
  currentFrameTag_ = 0;
  return hr;
}

void CPlaybackEngine::ReleasePlayback() {
  CAutoLock queue(&queueLock_);
  free_.clear();
  ready_.clear();
  pending_.clear();
  shown_ = nullptr;
  held_ = nullptr;
  CAutoLock audio(&audioLock_);
  if (IAudioPlayer* output = std::exchange(output_, nullptr)) {
    output->SetProgressSignal(nullptr);
    (void)output->StopMonitor();  // S_OK once the monitor is gone
    output->Release();
  }
  audioFormat_ = nullptr;
  sampleCounter_ = nullptr;
  rateConverter_ = nullptr;
  audioFrame_ = nullptr;
  audioBuffer_ = nullptr;
}

HRESULT CPlaybackEngine::Stop() noexcept try {
  CAutoLock api(&apiLock_);
  if (!started_) return E_FAIL;
  // Told before the interruption wakes the pulls: the preview's thread
  // stops next, so they must not wait for the engine to resume.
  running_ = false;
  Interrupt();
  preview_->StopThread();
  ReleasePlayback();
  started_ = 0;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::Play(INT preroll) noexcept {
  CAutoLock api(&apiLock_);
  if (!started_) return E_FAIL;
  CAutoLock audio(&audioLock_);
  return output_->Play(preroll);
}

INT CPlaybackEngine::Played() {
  CAutoLock audio(&audioLock_);
  return output_ ? output_->GetPlayedFrameCount() : 0;
}

// After a gap in the sound (the producer fell behind) a picture's sound
// begins only some time after the sound before it has ended.
bool CPlaybackEngine::SoundOfPictureBegun(INT picture) {
  CAutoLock audio(&audioLock_);
  return output_ && output_->GetPlayedFrameCount() >= picture && output_->GetStartedFrameCount() > picture;
}

void CPlaybackEngine::Raise(platform::Event& event) {
  event.Set();
  progress_.Notify(kInterrupted);
}

void CPlaybackEngine::Interrupt() {
  ++interruptions_;
  Raise(busy_);
}

void CPlaybackEngine::Resume() {
  busy_.Reset();
  progress_.Notify(kResumed);
}

INT64 CPlaybackEngine::NewestReadyTag() const {
  if (!ready_.empty()) return static_cast<INT64>(ready_.back()->GetTag());
  // A picture being drawn is on the screen in a moment, and stays there.
  if (shown_ && !shownOvertaken_) return static_cast<INT64>(shown_->GetTag());
  return currentFrameTag_;
}

HRESULT CPlaybackEngine::Pause(INT keep, INT* dropped, INT64* frame) noexcept try {
  CAutoLock api(&apiLock_);
  Interrupt();
  if (dropped) *dropped = 0;
  HRESULT hr = S_OK;
  {
    CAutoLock control(&controlLock_);
    hr = Trim(keep, dropped, frame);
  }
  if (started_) Resume();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::Trim(INT keep, INT* dropped, INT64* frame) {
  CAutoLock queue(&queueLock_);
  CAutoLock audio(&audioLock_);
  if (keep == 0) keep = 1;
  keepCount_ = keep;
  INT queued = 0;
  INT count = 0;
  if (output_) {
    queued = output_->GetQueuedCount();
    // Told also when too little is queued to drop any: the output ends a
    // preroll it still collects, which no push would complete while paused.
    // count is what left the queue, also when the device failed afterwards.
    if (const HRESULT hr = output_->DropQueued(keep, &count); FAILED(hr))
      log_.Error(L"the audio output could not drop its queued sound (0x%08X)", static_cast<unsigned>(hr));
  }
  if (queued < keep) {
    if (frame) *frame = NewestReadyTag();
    return S_FALSE;
  }
  // Each dropped sound takes the newest picture with it; one already gone
  // to the screen is taken off the clock's count instead.
  for (INT i = 0; i < count; ++i) {
    if (ready_.empty()) {
      --retiredCount_;
      continue;
    }
    free_.push_back(std::move(ready_.back()));
    ready_.pop_back();
  }
  if (frame) *frame = NewestReadyTag();
  if (dropped) *dropped = count;
  if (sampleCounter_) sampleCounter_->ResetCounter();
  if (rateConverter_) rateConverter_->Reset();
  picturesMoved_.Notify();
  progress_.Notify(kFreed);
  return S_OK;
}

HRESULT CPlaybackEngine::WaitForAudio(INT timeoutMs) noexcept try {
  CAutoLock api(&apiLock_);
  const DWORD start = platform::GetTickCount();
  for (;;) {
    const std::uint64_t seen = progress_.Count();
    {
      CAutoLock queue(&queueLock_);
      CAutoLock audio(&audioLock_);
      const INT queued = output_ ? output_->GetQueuedCount() : 0;
      if (keepCount_ >= static_cast<INT>(ready_.size()) && keepCount_ >= queued) return S_OK;
    }
    // The screen's takes and the sound's progress shorten the queues.
    constexpr Topics kShortened = kSound | kTaken | kFreed;
    if (timeoutMs == -1) {
      progress_.WaitPast(seen, INFINITE, kShortened);
      continue;
    }
    const DWORD waited = platform::GetTickCount() - start;
    if (waited > static_cast<DWORD>(timeoutMs)) return ROVA_E_FRAME_NOT_READY;
    progress_.WaitPast(seen, static_cast<DWORD>(timeoutMs) - waited + 1, kShortened);
  }
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::Reset() noexcept try {
  ++resets_;
  Raise(abort_);
  const DWORD start = platform::GetTickCount();
  for (;;) {
    const std::uint64_t seen = progress_.Count();
    {
      CAutoLock queue(&queueLock_);
      if (pending_.empty()) break;
    }
    const DWORD waited = platform::GetTickCount() - start;
    if (waited > kProducerWaitMs) break;
    progress_.WaitPast(seen, kProducerWaitMs - waited + 1, kCommitted | kDiscarded);
  }
  Pause(0, nullptr, nullptr);
  CAutoLock api(&apiLock_);
  Interrupt();
  {
    CAutoLock audio(&audioLock_);
    if (output_) (void)output_->Stop();  // the flush below empties it either way
  }
  Flush();
  abort_.Reset();
  if (started_) Resume();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CPlaybackEngine::Flush() {
  CAutoLock control(&controlLock_);
  CAutoLock queue(&queueLock_);
  // Producers take the tuple freed last. The tuple on the screen may still
  // be drawn, and one handed to a producer that has not yet seen the reset
  // may still be filled, so what the queue held goes to the end taken last,
  // the tuple on the screen last of all.
  for (Tuple& tuple : ready_) free_.push_front(std::move(tuple));
  for (Tuple& tuple : pending_) free_.push_front(std::move(tuple));
  ready_.clear();
  pending_.clear();
  if (held_) free_.push_front(std::move(held_));
  if (shown_) free_.push_front(std::move(shown_));
  shown_ = nullptr;
  held_ = nullptr;
  retiredCount_ = 0;
  CAutoLock audio(&audioLock_);
  if (output_) (void)output_->Reset();  // its queue and count are cleared whatever the device answers
  if (sampleCounter_) sampleCounter_->ResetCounter();
  if (rateConverter_) rateConverter_->Reset();
  picturesMoved_.Notify();
  progress_.Notify(ProgressSignal::kAnyTopic);
}

void CPlaybackEngine::RetireLatePictures() {
  bool retired = false;
  while (Played() - retiredCount_ >= kLateFrames) {
    CAutoLock queue(&queueLock_);
    if (ready_.empty()) break;
    currentFrameTag_ = static_cast<INT64>(ready_.front()->GetTag());
    shownOvertaken_ = true;
    free_.push_back(std::move(ready_.front()));
    ready_.pop_front();
    ++retiredCount_;
    ++shownCount_;
    retired = true;
  }
  if (!retired) return;
  picturesMoved_.Notify();
  progress_.Notify(kFreed);
}

HRESULT CPlaybackEngine::GetFreeBuffers(IRovaVideoFrameTuple** tuple, IRovaAudioFrame** audio, INT noWait) noexcept
    try {
  if (!tuple || !audio) return E_POINTER;
  *tuple = nullptr;
  *audio = nullptr;
  const std::uint64_t resets = resets_;
  const auto aborted = [&] { return resets_ != resets || IsSet(abort_); };
  if (aborted()) return ROVA_E_FRAME_NOT_READY;
  RetireLatePictures();
  const DWORD start = platform::GetTickCount();
  for (;;) {
    const std::uint64_t seen = progress_.Count();
    // A reset ends the wait, and the tuple then free is for a picture after it.
    if (aborted()) return ROVA_E_FRAME_NOT_READY;
    Topics awaited = kFreed | kInterrupted;
    {
      CAutoLock queue(&queueLock_);
      CAutoLock hold(&audioLock_);
      // The tuple freed last that nobody reads any more: a queue that holds
      // few tuples then fills the same few again, whose memory is in place
      // and warm, instead of touching every tuple's memory in turn.
      auto unread = free_.rbegin();
      while (unread != free_.rend() && FramesHeldElsewhere(unread->Get())) ++unread;
      if (unread != free_.rend() && output_ && audioFrame_ && output_->GetFreeCount() > 0) {
        pending_.push_back(std::move(*unread));
        free_.erase(std::next(unread).base());
        pending_.back().CopyTo(tuple);
        audioFrame_.CopyTo(audio);
        return S_OK;
      }
      // With a tuple to fill, the sound's room is what is missing.
      if (unread != free_.rend()) awaited |= kSound;
    }
    const DWORD waited = platform::GetTickCount() - start;
    if (noWait || waited > kProducerWaitMs) return ROVA_E_FRAME_NOT_READY;
    // A renderer lets go of the frames it read as it draws later ones, which
    // the screen then reports drawn, freeing tuples.
    progress_.WaitPast(seen, kProducerWaitMs - waited + 1, awaited);
  }
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::Commit() noexcept try {
  const HRESULT hr = QueueCommitted();
  // Told once the queue is let go: a waiter woken while it is held would
  // only wait again for it.
  if (hr != S_FALSE) progress_.Notify(kCommitted);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::QueueCommitted() {
  // The queue stays held until the sound is pushed: a Pause or Reset in
  // between would trim or flush the picture without its sound, which would
  // then follow alone.
  CAutoLock queue(&queueLock_);
  // A Reset or Stop took the tuple back while it was being filled: neither
  // its picture nor its sound may follow the flush.
  if (pending_.empty()) return S_FALSE;
  for (Tuple& tuple : pending_) ready_.push_back(std::move(tuple));
  pending_.clear();
  CAutoLock audio(&audioLock_);
  if (!output_ || !audioFrame_) return S_OK;
  const INT blockAlign = audioFormat_->GetBlockAlign();
  const auto samples = static_cast<INT>(sampleCounter_->NextFrameSampleCount());
  HRESULT fitted = audioBuffer_->SetLength(samples * blockAlign);
  if (SUCCEEDED(fitted))
    fitted = rateConverter_->Convert(audioFrame_->GetDataPointer(), audioFormat_->GetChannels(),
                                     (audioFormat_->GetBitsPerSample() + 7) / 8, audioFrame_->GetSampleCount(),
                                     audioBuffer_->GetPointer(), samples);
  // A picture taken back now would be lost: it plays without its sound.
  if (FAILED(fitted)) {
    // Sound that is not one frame's worth at the output's rate would play
    // too long or too short.
    log_.Error(L"the sound of a picture could not be fitted to its frame (0x%08X)", static_cast<unsigned>(fitted));
    return fitted;
  }
  platform::ComPtr<IRovaBuffer> old;
  audioFrame_->ExchangeBuffer(audioBuffer_.Get(), old.ReleaseAndGetAddressOf());
  audioBuffer_ = std::move(old);
  // A push may also begin the sound of the picture.
  const HRESULT pushed = output_->PushFrame(audioFrame_.Get(), 1);
  if (FAILED(pushed))
    log_.Error(L"the audio output refused the sound of a picture (0x%08X)", static_cast<unsigned>(pushed));
  return FAILED(pushed) ? pushed : S_OK;
}

HRESULT CPlaybackEngine::GetQueueState(INT* ready, INT* depth) noexcept {
  if (ready) {
    CAutoLock queue(&queueLock_);
    *ready = static_cast<INT>(ready_.size());
  }
  if (depth) *depth = queueDepth_;
  return S_OK;
}

HRESULT CPlaybackEngine::GetCurrentFrame(INT64* frame) noexcept {
  if (!frame) return E_POINTER;
  CAutoLock queue(&queueLock_);
  *frame = currentFrameTag_;
  return S_OK;
}

HRESULT CPlaybackEngine::GetShownCount(INT64* count) noexcept { return platform::WriteOut(count, shownCount_); }

HRESULT CPlaybackEngine::Discard() noexcept try {
  CAutoLock queue(&queueLock_);
  if (pending_.empty()) return S_FALSE;
  // Taken first again, as the tuple freed last.
  for (Tuple& tuple : pending_) free_.push_back(std::move(tuple));
  pending_.clear();
  picturesMoved_.Notify();
  progress_.Notify(kDiscarded | kFreed);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::WatchPictures(platform::Event* event) noexcept try {
  if (!event) return E_POINTER;
  picturesMoved_.Watch(event);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CPlaybackEngine::UnwatchPictures(platform::Event* event) noexcept { picturesMoved_.Unwatch(event); }

HRESULT CPlaybackEngine::GetVideoFrame(IRovaVideoFrameTuple** tuple, INT wait, INT* repeated, void*) noexcept try {
  if (!tuple || !repeated) return E_POINTER;
  *tuple = nullptr;
  *repeated = 0;
  // A pull that comes during a pause or reset sleeps until it is over, as
  // the preview asks again at once when it is refused.
  while (wait) {
    const std::uint64_t seen = progress_.Count();
    if (!IsSet(busy_)) break;
    if (!running_) return E_FAIL;
    progress_.WaitPast(seen, INFINITE, kResumed | kInterrupted);
  }
  const std::uint64_t interruptions = interruptions_;
  const auto interrupted = [&] { return interruptions_ != interruptions || IsSet(busy_); };
  // The audio gate: picture k after a flush waits until k frames of sound
  // have played.
  for (;;) {
    const std::uint64_t seen = progress_.Count();
    if (Played() >= retiredCount_) break;
    if (!wait) return ROVA_E_FRAME_NOT_READY;
    if (interrupted()) return E_FAIL;
    progress_.WaitPast(seen, INFINITE, kSound | kInterrupted);
  }
  UINT numerator = 0;
  UINT denominator = 0;
  if (!VideoRate(&numerator, &denominator)) return E_FAIL;
  const auto frameMs = static_cast<DWORD>(UINT64{denominator} * 1000 / numerator);
  const DWORD start = platform::GetTickCount();
  for (;;) {
    const std::uint64_t seen = progress_.Count();
    if (TakeReady(tuple)) {
      progress_.Notify(kTaken);
      return S_OK;
    }
    if (!wait) return ROVA_E_FRAME_NOT_READY;
    const DWORD waited = platform::GetTickCount() - start;
    if (waited > frameMs) break;
    if (interrupted()) return E_FAIL;
    // A picture retired late or trimmed may leave a ready one whose sound began.
    progress_.WaitPast(seen, frameMs - waited + 1, kCommitted | kSound | kFreed | kInterrupted);
  }
  // The producer fell behind: the picture drawn last is shown again.
  CAutoLock queue(&queueLock_);
  if (!held_) return ROVA_E_FRAME_NOT_READY;
  shown_ = std::move(held_);
  held_ = nullptr;
  shown_.CopyTo(tuple);
  shownFresh_ = false;
  *repeated = 1;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

bool CPlaybackEngine::TakeReady(IRovaVideoFrameTuple** tuple) {
  CAutoLock control(&controlLock_);
  CAutoLock queue(&queueLock_);
  // Nor does it go before its own sound has begun: after a gap in the
  // sound, the picture shown last stays until then.
  if (ready_.empty() || !SoundOfPictureBegun(retiredCount_)) return false;
  shown_ = std::move(ready_.front());
  ready_.pop_front();
  shown_.CopyTo(tuple);
  shownFresh_ = true;
  shownOvertaken_ = false;
  ++retiredCount_;
  return true;
}

HRESULT CPlaybackEngine::FrameShown() noexcept try {
  {
    CAutoLock queue(&queueLock_);
    // Only now is the picture on the screen; one that late pictures retired
    // meanwhile overtook shows a frame whose sound is long past. The count
    // follows the frame, so that a count that moved means a frame that did.
    if (shown_ && shownFresh_) {
      if (!shownOvertaken_) currentFrameTag_ = static_cast<INT64>(shown_->GetTag());
      ++shownCount_;
    }
    shownFresh_ = false;
    if (held_) free_.push_back(std::move(held_));
    held_ = std::move(shown_);
    shown_ = nullptr;
  }
  // Told once the queue is let go, which a woken waiter takes first.
  picturesMoved_.Notify();
  progress_.Notify(kFreed);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPlaybackEngine::SetVolume(INT percent) noexcept try {
  CAutoLock audio(&audioLock_);
  return volume_.SetVolume(percent);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CPlaybackEngine::GetVolume() noexcept {
  CAutoLock audio(&audioLock_);
  return volume_.GetVolume();
}

HRESULT CPlaybackEngine::SetMute(INT mute) noexcept try {
  CAutoLock audio(&audioLock_);
  return volume_.SetMute(mute);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CPlaybackEngine::GetMute() noexcept {
  CAutoLock audio(&audioLock_);
  return volume_.GetMute();
}
