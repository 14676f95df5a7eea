#include "RovaPlayer/audio/CDSoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

HRESULT CDSoundPlayer::Create(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample,
                              const BufferMaker& makeBuffer) {
  return platform::CreateComObject<CDSoundPlayer, IAudioPlayer>(
      out, [&](CDSoundPlayer& player) { return player.MakeBuffer(makeBuffer); }, capacity, channels, samplesPerSecond,
      bitsPerSample);
}

namespace {

// Bits are rounded up to whole bytes: 2 channels of 16 bits take 2 * 2 = 4 bytes.
DWORD BlockAlign(INT channels, INT bitsPerSample) { return static_cast<DWORD>(channels * ((bitsPerSample + 7) / 8)); }

// Two seconds of sound for every frame the player may hold.
DWORD BufferBytes(INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample) {
  // For example 48000 samples a second, 4 bytes a block and a capacity of 4 give 48000 * 4 * 2 * 4
  // = 1536000 bytes.
  return static_cast<DWORD>(samplesPerSecond) * BlockAlign(channels, bitsPerSample) * 2 * static_cast<DWORD>(capacity);
}

}  // namespace

CDSoundPlayer::CDSoundPlayer(INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample)
    : capacity_(capacity),
      channels_(channels),
      samplesPerSecond_(samplesPerSecond),
      bitsPerSample_(bitsPerSample),
      bufferBytes_(BufferBytes(capacity, channels, samplesPerSecond, bitsPerSample)) {}

CDSoundPlayer::~CDSoundPlayer() {
  StopMonitor();
  // Stop would wait for the queue to drain, which nothing does once the
  // monitor has ended: the buffer stops at once.
  if (buffer_) (void)buffer_->Stop();
}

HRESULT CDSoundPlayer::MakeBuffer(const BufferMaker& makeBuffer) {
  return makeBuffer(channels_, samplesPerSecond_, bitsPerSample_, bufferBytes_, &buffer_);
}

HRESULT CDSoundPlayer::Silence() {
  CAutoLock hold(&deviceLock_);
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  HRESULT hr = buffer_->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER);
  if (FAILED(hr)) return hr;
  if (part1) std::memset(part1, 0, bytes1);
  if (part2) std::memset(part2, 0, bytes2);
  return buffer_->Unlock(part1, bytes1, part2, bytes2);
}

// Zeroes zeroBytes from offset on, then copies data over their start.
HRESULT CDSoundPlayer::ZeroAndCopy(DWORD offset, DWORD zeroBytes, const BYTE* data, DWORD dataBytes) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  // A range running past the end comes back as two parts, the second at the buffer's start. In a
  // buffer of 1000 bytes, offset 900 with 275 bytes gives parts of 100 and 175; 150 bytes of data
  // then split into 100 and 50.
  HRESULT hr = buffer_->Lock(offset, zeroBytes, &part1, &bytes1, &part2, &bytes2, 0);
  if (FAILED(hr)) return hr;
  if (part1) std::memset(part1, 0, bytes1);
  if (part2) std::memset(part2, 0, bytes2);
  // DropQueued passes null data with a length of 0: both counts are then 0 and nothing is copied.
  const DWORD first = std::min(dataBytes, bytes1);
  if (first) std::memcpy(part1, data, first);
  const DWORD second = std::min(dataBytes - first, part2 ? bytes2 : 0);
  if (second) std::memcpy(part2, data + first, second);
  return buffer_->Unlock(part1, bytes1, part2, bytes2);
}

HRESULT CDSoundPlayer::StartMonitor() noexcept try {
  if (monitor_.Started()) return S_OK;
  {
    CAutoLock hold(&deviceLock_);
    // Without a write position the monitor silences the buffer and waits
    // for the first push.
    (void)Silence();
    writePosition_ = kNoWritePosition;
    lastPlayPosition_ = 0;
  }
  try {
    monitor_.Start([this](platform::Event& stop) { MonitorThread(stop); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDSoundPlayer::StopMonitor() noexcept try {
  monitor_.Stop();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CDSoundPlayer::MonitorThread(platform::Event& stop) {
  platform::SetCurrentThreadName(L"PlayPosMonitorThread");
  platform::Event* const wakers[] = {&stop, &pushed_};
  // Silent and nothing queued: nothing to do until the next push.
  bool idle = false;
  while (platform::WaitForMultipleEvents(wakers, false, idle ? INFINITE : 1) != WAIT_OBJECT_0) {
    idle = false;
    if (AdvancePosition()) continue;
    // Tried again at the next step when it fails.
    if (FAILED(Silence())) continue;
    CAutoLock hold(&deviceLock_);
    idle = writePosition_ == kNoWritePosition;
  }
}

bool CDSoundPlayer::AdvancePosition() {
  CAutoLock hold(&deviceLock_);
  if (writePosition_ == kNoWritePosition) return false;
  DWORD playCursor = 0;
  DWORD writeCursor = 0;
  if (FAILED(buffer_->GetCurrentPosition(&playCursor, &writeCursor))) return false;
  const DWORD played = (playCursor + bufferBytes_ - lastPlayPosition_) % bufferBytes_;
  lastPlayPosition_ = playCursor;
  const INT playedBefore = queue_.GetPlayedFrameCount();
  const INT startedBefore = queue_.GetStartedFrameCount();
  const bool more = queue_.Consume(played);
  if (queue_.GetPlayedFrameCount() != playedBefore || queue_.GetStartedFrameCount() != startedBefore)
    progress_.Notify();
  // Without more the next push starts again at the write cursor.
  if (!more) writePosition_ = kNoWritePosition;
  return more;
}

HRESULT CDSoundPlayer::Play(INT) noexcept try {
  CAutoLock hold(&deviceLock_);
  return buffer_->Play(0, 0, DSBPLAY_LOOPING);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDSoundPlayer::PushFrame(IRovaAudioFrame* frame, INT wait) noexcept try {
  if (!frame) return E_POINTER;
  if (!queue_.WaitForRoom(capacity_, wait != 0)) return E_FAIL;
  CAutoLock hold(&deviceLock_);
  DWORD playCursor = 0;
  DWORD writeCursor = 0;
  HRESULT hr = buffer_->GetCurrentPosition(&playCursor, &writeCursor);
  if (FAILED(hr)) return hr;
  const DWORD size = bufferBytes_;
  DWORD gap = 0;
  if (writePosition_ == kNoWritePosition) {
    lastPlayPosition_ = playCursor;
    writePosition_ = writeCursor;
    gap = (writeCursor + size - playCursor) % size;
  } else {
    const DWORD ahead = (writePosition_ + size - writeCursor) % size;
    if (ahead > (3 * size) >> 2) {
      // The device's write cursor has overtaken the data: the silence in
      // between plays as part of this frame.
      gap = (writeCursor + size - writePosition_) % size;
      writePosition_ = writeCursor;
    }
  }
  const DWORD length = static_cast<DWORD>(std::max(0, frame->GetDataLength()));
  // Every write also clears an eighth of the buffer after it, so a late
  // cursor plays silence, never old sound.
  hr = ZeroAndCopy(writePosition_, length + (size >> 3), frame->GetDataPointer(), length);
  if (FAILED(hr)) return hr;
  writePosition_ = (writePosition_ + length) % size;
  queue_.Append(static_cast<INT>(length + gap));
  pushed_.Set();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDSoundPlayer::DropQueued(INT keep, INT* dropped) noexcept try {
  INT removed = 0;
  if (dropped) *dropped = 0;
  keep = std::max(0, std::min(keep, queue_.GetLength()));
  CAutoLock hold(&deviceLock_);
  if (writePosition_ == kNoWritePosition) return S_FALSE;
  DWORD playCursor = 0;
  DWORD writeCursor = 0;
  HRESULT hr = buffer_->GetCurrentPosition(&playCursor, &writeCursor);
  if (FAILED(hr)) return hr;
  // Only the bytes ahead of the write cursor may still be replaced.
  const DWORD room = (writePosition_ + bufferBytes_ - writeCursor) % bufferBytes_;
  const DWORD total = queue_.DropNewestWithin(keep, room, &removed);
  if (dropped) *dropped = removed;
  writePosition_ = (writePosition_ + bufferBytes_ - total) % bufferBytes_;
  if (total > 0) return ZeroAndCopy(writePosition_, total, nullptr, 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDSoundPlayer::Stop() noexcept try {
  // The sound already queued plays out before the buffer stops: the
  // monitor's steps shorten the queue as the play cursor passes it.
  queue_.WaitUntilEmpty([this] {
    DWORD status = 0;
    CAutoLock hold(&deviceLock_);
    return SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
  });
  CAutoLock hold(&deviceLock_);
  // A buffer that loops on plays the silence the monitor writes once the
  // queue is empty.
  (void)buffer_->Stop();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CDSoundPlayer::Reset() noexcept try {
  const HRESULT hr = Silence();
  queue_.Clear();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CDSoundPlayer::GetCapacity() noexcept { return capacity_; }

INT CDSoundPlayer::GetQueuedCount() noexcept { return queue_.GetLength(); }

INT CDSoundPlayer::GetFreeCount() noexcept { return capacity_ - queue_.GetLength(); }

INT CDSoundPlayer::GetPlayedFrameCount() noexcept { return queue_.GetPlayedFrameCount(); }

INT CDSoundPlayer::GetStartedFrameCount() noexcept { return queue_.GetStartedFrameCount(); }

void CDSoundPlayer::SetProgressSignal(ProgressSignal* signal) noexcept { progress_.Set(signal); }

LONG CDSoundPlayer::VolumeFromPercent(INT percent) {
  if (percent == 0) return DSBVOLUME_MIN;
  // The percentage is an amplitude, turned into hundredths of a decibel: 50 gives about -602 and
  // 100 gives 0, while 200 gives about 602 and is clamped to the maximum.
  const double level = std::log10(percent / 100.0) * 20.0 * 100.0;
  // Negative percentages have no logarithm: they are silence too.
  if (std::isnan(level)) return DSBVOLUME_MIN;
  // Limited to the range of LONG first, because casting a double outside it is undefined.
  const LONG volume = static_cast<LONG>(std::clamp(level, -2147483648.0, 2147483647.0));
  return std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
}

INT CDSoundPlayer::PercentFromVolume(LONG hundredthsOfDecibel) noexcept {
  if (hundredthsOfDecibel == DSBVOLUME_MIN) return 0;
  const double percent = std::pow(10.0, hundredthsOfDecibel / 100.0 / 20.0) * 100.0;
  return std::clamp(static_cast<INT>(std::min(percent, 100.0)), 0, 100);
}

HRESULT CDSoundPlayer::SetVolume(INT percent) noexcept try {
  if (!buffer_) return E_FAIL;
  return buffer_->SetVolume(VolumeFromPercent(percent));
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CDSoundPlayer::GetVolume() noexcept try {
  if (!buffer_) return 100;
  LONG volume = 0;
  if (FAILED(buffer_->GetVolume(&volume))) volume = 0;
  return PercentFromVolume(volume);
} catch (...) {
  return 100;
}
