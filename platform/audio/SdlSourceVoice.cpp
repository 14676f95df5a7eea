/*
 * Fills the device's periods from a queue of caller-owned buffers and tells the callback as each
 * one starts and ends. Take runs on the device's thread and copies under lock_, but releases it
 * around each callback so that the callback can submit, stop or change the volume. The other
 * methods change or read the state under the same lock, and Take sees a change the next time it
 * holds it.
 */
#include "platform/audio/SdlSourceVoice.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SoftwareVolume.h"

namespace platform::audio {

HRESULT SdlSourceVoice::Create(INT channels, INT samplesPerSecond, INT bitsPerSample, SourceVoiceCallback* callback,
                               std::unique_ptr<SourceVoice>* out, std::string* reason) {
  if (!out || !callback) return E_POINTER;
  std::unique_ptr<SdlSourceVoice> voice(new SdlSourceVoice(callback));
  SdlSourceVoice* self = voice.get();
  const HRESULT hr = AudioDevice::Open(
      channels, samplesPerSecond, bitsPerSample, [self](BYTE* data, DWORD length) { self->Take(data, length); },
      &voice->device_, reason);
  if (FAILED(hr)) return hr;
  *out = std::move(voice);
  return S_OK;
}

SdlSourceVoice::~SdlSourceVoice() {
  // The device's thread reads the queue until it is closed.
  device_.reset();
}

void SdlSourceVoice::Take(BYTE* out, DWORD bytes) {
  DWORD done = 0;
  float volume = 1.0f;
  std::unique_lock hold(lock_);
  // Checked again after each callback, which may have stopped the voice or added a buffer. A stop
  // keeps frontTaken_, so the next start resumes inside the buffer.
  while (done < bytes && started_ && !queued_.empty()) {
    if (!frontStarted_) {
      // Set before unlocking, so the start is told once per buffer.
      frontStarted_ = true;
      void* const starting = queued_.front().context;
      hold.unlock();
      callback_->OnBufferStart(starting);
      hold.lock();
      continue;
    }
    const VoiceBuffer& front = queued_.front();
    const DWORD part = std::min(bytes - done, front.bytes - frontTaken_);
    // An empty buffer may carry a null pointer; it copies nothing but still gets both callbacks.
    if (part) std::memcpy(out + done, front.data + frontTaken_, part);
    done += part;
    frontTaken_ += part;
    if (frontTaken_ < front.bytes) continue;
    // Read out before pop_front destroys the entry that front refers to.
    void* const ended = front.context;
    queued_.pop_front();
    frontTaken_ = 0;
    frontStarted_ = false;
    // Unlocked: the callback submits the next buffer.
    hold.unlock();
    callback_->OnBufferEnd(ended);
    hold.lock();
  }
  // Read after the last callback, so a volume set there scales this whole period.
  volume = volume_;
  hold.unlock();
  std::memset(out + done, 0, bytes - done);
  ScaleSamples16(out, done, volume);
}

HRESULT SdlSourceVoice::Start() {
  std::lock_guard hold(lock_);
  started_ = true;
  return S_OK;
}

HRESULT SdlSourceVoice::Stop() {
  std::lock_guard hold(lock_);
  started_ = false;
  return S_OK;
}

HRESULT SdlSourceVoice::SubmitSourceBuffer(const VoiceBuffer& buffer) {
  if (!buffer.data && buffer.bytes) return E_POINTER;
  std::lock_guard hold(lock_);
  // Copies the descriptor, not the samples, so the data must stay valid until OnBufferEnd.
  queued_.push_back(buffer);
  return S_OK;
}

UINT SdlSourceVoice::GetBuffersQueued() {
  std::lock_guard hold(lock_);
  return static_cast<UINT>(queued_.size());
}

HRESULT SdlSourceVoice::SetVolume(float volume) {
  // Written as a negation so that NaN is refused too.
  if (!(volume >= 0.0f)) return E_INVALIDARG;
  std::lock_guard hold(lock_);
  volume_ = volume;
  return S_OK;
}

float SdlSourceVoice::GetVolume() {
  std::lock_guard hold(lock_);
  return volume_;
}

}  // namespace platform::audio
