#include "RovaPlayer/audio/CXAudioPlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/com/Boundary.h"
#include "platform/win/Event.h"

HRESULT CXAudioPlayer::Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample,
                              IRovaLogger* logger, const VoiceMaker& makeVoice) {
  return platform::CreateComObject<CXAudioPlayer, IAudioPlayer>(
      out,
      [&](CXAudioPlayer& player) { return player.Initialize(channels, samplesPerSecond, bitsPerSample, makeVoice); },
      capacity, logger);
}

CXAudioPlayer::CXAudioPlayer(INT capacity, IRovaLogger* logger) : capacity_(capacity), log_(logger) {}

CXAudioPlayer::~CXAudioPlayer() {
  if (voice_) Stop();
  // Members are destroyed in reverse order of declaration, so left to itself voice_ would outlive
  // the locks and lists that its callbacks use. It is released here before them.
  voice_.reset();
}

HRESULT CXAudioPlayer::Initialize(INT channels, INT samplesPerSecond, INT bitsPerSample, const VoiceMaker& makeVoice) {
  HRESULT hr = makeVoice(channels, samplesPerSecond, bitsPerSample, this, &voice_);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaAudioInfo> format;
  hr = CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  format->SetChannels(channels);
  format->SetSamplesPerSec(samplesPerSecond);
  format->SetBitsPerSample(bitsPerSample);
  // A frame that cannot be made is left out; the last result tells.
  for (INT i = 0; i < capacity_; ++i) {
    platform::ComPtr<IRovaAudioFrame> frame;
    hr = CreateRovaAudioFrame(frame.ReleaseAndGetAddressOf(), format.Get(), log_.Get());
    if (SUCCEEDED(hr)) pool_.push_back(std::move(frame));
  }
  return hr;
}

HRESULT CXAudioPlayer::StartMonitor() noexcept {
  CAutoLock hold(&voiceLock_);
  return S_OK;
}

HRESULT CXAudioPlayer::StopMonitor() noexcept { return S_OK; }

HRESULT CXAudioPlayer::Play(INT preroll) noexcept try {
  CAutoLock hold(&voiceLock_);
  {
    CAutoLock queue(&queueLock_);
    preroll_ = std::min(preroll, capacity_);
  }
  return voice_->Start();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CXAudioPlayer::PushFrame(IRovaAudioFrame* frame, INT wait) noexcept try {
  if (!frame) return E_POINTER;
  platform::ComPtr<IRovaAudioFrame> copy;
  for (;;) {
    const std::uint64_t seen = returned_.Count();
    {
      CAutoLock queue(&queueLock_);
      if (!pool_.empty()) {
        copy = std::move(pool_.front());
        pool_.pop_front();
        break;
      }
    }
    if (!wait) return E_FAIL;
    (void)returned_.WaitPast(seen, INFINITE);  // INFINITE never runs out
  }
  const HRESULT hr = copy->SetSampleCount(frame->GetSampleCount());
  if (FAILED(hr)) {
    CAutoLock queue(&queueLock_);
    pool_.push_back(std::move(copy));
    return hr;
  }
  const INT bytes = std::min(copy->GetDataLength(), frame->GetDataLength());
  if (bytes > 0) std::memcpy(copy->GetDataPointer(), frame->GetDataPointer(), static_cast<size_t>(bytes));
  {
    CAutoLock queue(&queueLock_);
    pending_.push_back(std::move(copy));
  }
  SubmitIfIdle();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CXAudioPlayer::SubmitIfIdle() {
  CAutoLock hold(&voiceLock_);
  // A refused buffer is logged and counted as played there; the frame stays
  // queued either way.
  if (voice_->GetBuffersQueued() == 0) (void)SubmitNext();
}

HRESULT CXAudioPlayer::SubmitNext() {
  CAutoLock queue(&queueLock_);
  while (!pending_.empty()) {
    if (preroll_ > 0) {
      if (static_cast<INT>(pending_.size()) < preroll_) return S_FALSE;
      preroll_ = 0;
    }
    submitted_.splice(submitted_.end(), pending_, pending_.begin());
    IRovaAudioFrame* frame = submitted_.back().Get();
    platform::audio::VoiceBuffer buffer;
    buffer.bytes = static_cast<DWORD>(std::max(0, frame->GetDataLength()));
    buffer.data = frame->GetDataPointer();
    buffer.context = frame;
    const HRESULT hr = voice_->SubmitSourceBuffer(buffer);
    if (SUCCEEDED(hr)) return S_OK;
    // A refused buffer would never end: its frame would never come back and
    // the clock would stop short of it. It counts as played, silent.
    log_.Error(L"The audio voice refused a buffer of %d bytes (0x%08X)", frame->GetDataLength(),
               static_cast<unsigned>(hr));
    ReturnToPool(submitted_, std::prev(submitted_.end()));
    ++played_;
    progress_.Notify();
  }
  return E_FAIL;
}

void CXAudioPlayer::OnBufferStart(void*) {
  playing_ = true;
  progress_.Notify();
}

void CXAudioPlayer::OnBufferEnd(void* context) {
  bool followed = false;
  {
    CAutoLock queue(&queueLock_);
    const auto ended = std::find_if(submitted_.begin(), submitted_.end(),
                                    [context](const auto& frame) { return frame.Get() == context; });
    if (ended != submitted_.end()) ReturnToPool(submitted_, ended);
    // A buffer submitted from the callback follows without a gap: its sound
    // begins as this one's ends, though the device may take its first byte
    // only a period later. Otherwise nothing was pending, or a refusal was
    // logged, and the next sound begins once the device takes it.
    followed = SubmitNext() == S_OK;
  }
  playing_ = followed;
  ++played_;
  progress_.Notify();
}

void CXAudioPlayer::ReturnToPool(FrameList& from, FrameList::iterator frame) {
  pool_.splice(pool_.end(), from, frame);
  returned_.Notify();
}

void CXAudioPlayer::ReturnPending() {
  CAutoLock queue(&queueLock_);
  pool_.splice(pool_.end(), pending_);
  returned_.Notify();
}

HRESULT CXAudioPlayer::DropQueued(INT keep, INT* dropped) noexcept try {
  {
    CAutoLock queue(&queueLock_);
    const INT inVoice = static_cast<INT>(submitted_.size());
    const INT kept = std::min(std::max(0, keep - inVoice), static_cast<INT>(pending_.size()) + inVoice);
    INT removed = 0;
    while (static_cast<INT>(pending_.size()) > kept) {
      ReturnToPool(pending_, std::prev(pending_.end()));
      ++removed;
    }
    if (dropped) *dropped = removed;
    // The engine pauses or seeks: what is kept is all that comes for now,
    // so a preroll still being collected would hold it back for good.
    preroll_ = 0;
  }
  SubmitIfIdle();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CXAudioPlayer::Stop() noexcept try {
  ReturnPending();
  CAutoLock hold(&voiceLock_);
  // With nothing pending a voice that does not stop runs dry by itself.
  (void)voice_->Stop();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CXAudioPlayer::Reset() noexcept try {
  CAutoLock queue(&queueLock_);
  pool_.splice(pool_.end(), pending_);
  played_.exchange(0);
  returned_.Notify();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CXAudioPlayer::GetCapacity() noexcept { return capacity_; }

INT CXAudioPlayer::GetQueuedCount() noexcept {
  CAutoLock queue(&queueLock_);
  return static_cast<INT>(pending_.size());
}

INT CXAudioPlayer::GetFreeCount() noexcept {
  CAutoLock queue(&queueLock_);
  return static_cast<INT>(pool_.size());
}

INT CXAudioPlayer::GetPlayedFrameCount() noexcept { return played_.load(); }

INT CXAudioPlayer::GetStartedFrameCount() noexcept { return played_.load() + (playing_.load() ? 1 : 0); }

void CXAudioPlayer::SetProgressSignal(ProgressSignal* signal) noexcept { progress_.Set(signal); }

HRESULT CXAudioPlayer::SetVolume(INT percent) noexcept try {
  if (!voice_) return E_FAIL;
  return voice_->SetVolume(static_cast<float>(percent) / 100.0f);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CXAudioPlayer::GetVolume() noexcept try {
  if (!voice_) return static_cast<INT>(E_FAIL);
  return std::clamp(static_cast<INT>(voice_->GetVolume() * 100.0f), 0, 100);
} catch (...) {
  return static_cast<INT>(E_FAIL);
}
