/*
 * Keeps a ring of PCM that the caller fills through Lock and Unlock while the device's thread
 * drains it through Take. Both sides meet on lock_, which also covers the playing flag, the read
 * offset and the volume. Play and Stop only flip a flag that Take reads, so a stopped buffer hands
 * out silence and later resumes at the same offset. The running total of bytes taken gives the
 * play cursor, and the read offset gives the write cursor.
 */
#include "platform/audio/SdlLoopingBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SoftwareVolume.h"

namespace platform::audio {

HRESULT SdlLoopingBuffer::Create(INT channels, INT samplesPerSecond, INT bitsPerSample, DWORD bytes,
                                 std::unique_ptr<LoopingBuffer>* out, std::string* reason) {
  if (!out) return E_POINTER;
  // Two channels at 16 bits give 4 bytes; a negative channel count becomes 0 and is refused below.
  const auto blockAlign = static_cast<DWORD>(std::max(0, channels) * ((bitsPerSample + 7) / 8));
  if (blockAlign == 0 || bytes == 0 || bytes % blockAlign != 0) return E_INVALIDARG;
  std::unique_ptr<SdlLoopingBuffer> buffer(new SdlLoopingBuffer(bytes));
  SdlLoopingBuffer* self = buffer.get();
  // The callback keeps a raw pointer, which stays valid because moving the unique_ptr into out
  // does not move the object.
  const HRESULT hr = AudioDevice::Open(
      channels, samplesPerSecond, bitsPerSample, [self](BYTE* data, DWORD length) { self->Take(data, length); },
      &buffer->device_, reason);
  if (FAILED(hr)) return hr;
  buffer->periodBytes_ = buffer->device_->PeriodBytes();
  *out = std::move(buffer);
  return S_OK;
}

SdlLoopingBuffer::~SdlLoopingBuffer() {
  // The device's thread reads the samples until it is closed.
  device_.reset();
}

void SdlLoopingBuffer::Take(BYTE* out, DWORD bytes) {
  std::lock_guard hold(lock_);
  if (!playing_) {
    std::memset(out, 0, bytes);
    return;
  }
  const auto size = static_cast<DWORD>(samples_.size());
  DWORD done = 0;
  while (done < bytes) {
    // Stops at the ring's end: with 1000 bytes and offset 900, a take of 300 copies 100, wraps to
    // 0 and copies 200.
    const DWORD part = std::min(bytes - done, size - readOffset_);
    std::memcpy(out + done, samples_.data() + readOffset_, part);
    done += part;
    readOffset_ = (readOffset_ + part) % size;
  }
  // Counts only bytes handed out while playing, so both cursors stand still when stopped.
  taken_ += bytes;
  // Scales the device's copy, so the stored samples keep their own level.
  ScaleSamples16(out, bytes, FactorOfHundredthsOfDecibel(volume_));
}

DWORD SdlLoopingBuffer::GetSize() { return static_cast<DWORD>(samples_.size()); }

HRESULT SdlLoopingBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  std::lock_guard hold(lock_);
  // With a size of 8000, a period of 1000 and 8500 bytes taken, the play cursor is 7500 and the
  // write cursor 500.
  const UINT64 size = samples_.size();
  // The period the device took last is the one it is playing.
  if (playCursor) *playCursor = static_cast<DWORD>((taken_ >= periodBytes_ ? taken_ - periodBytes_ : 0) % size);
  if (writeCursor) *writeCursor = readOffset_;
  return S_OK;
}

HRESULT SdlLoopingBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                               DWORD flags) {
  if (!part1 || !bytes1) return E_POINTER;
  const auto size = static_cast<DWORD>(samples_.size());
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  }
  if (offset >= size || bytes > size) return E_INVALIDARG;
  // Stays held after a successful return, so the same thread must call Unlock, and must not call a
  // method that takes lock_ before that. The refusals above return without it and need no Unlock.
  lock_.lock();
  const DWORD first = std::min(bytes, size - offset);
  *part1 = samples_.data() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? samples_.data() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  return S_OK;
}

HRESULT SdlLoopingBuffer::Unlock(void*, DWORD, void*, DWORD) {
  lock_.unlock();
  return S_OK;
}

HRESULT SdlLoopingBuffer::Play(DWORD, DWORD, DWORD) {
  std::lock_guard hold(lock_);
  playing_ = true;
  return S_OK;
}

HRESULT SdlLoopingBuffer::Stop() {
  std::lock_guard hold(lock_);
  playing_ = false;
  return S_OK;
}

HRESULT SdlLoopingBuffer::GetStatus(DWORD* status) {
  if (!status) return E_POINTER;
  std::lock_guard hold(lock_);
  *status = playing_ ? DSBSTATUS_PLAYING : 0;
  return S_OK;
}

HRESULT SdlLoopingBuffer::SetVolume(LONG hundredthsOfDecibel) {
  if (hundredthsOfDecibel < DSBVOLUME_MIN || hundredthsOfDecibel > DSBVOLUME_MAX) return E_INVALIDARG;
  std::lock_guard hold(lock_);
  volume_ = hundredthsOfDecibel;
  return S_OK;
}

HRESULT SdlLoopingBuffer::GetVolume(LONG* hundredthsOfDecibel) {
  if (!hundredthsOfDecibel) return E_POINTER;
  std::lock_guard hold(lock_);
  *hundredthsOfDecibel = volume_;
  return S_OK;
}

}  // namespace platform::audio
