/*
 * Passes video frames and PCM bytes from a feeding thread to the encoder side, blocking by polling
 * when there is no room or no data. PrepareStream() makes the buffers and must come first. Video
 * frames are recycled: SetVideoFrame() fills one from the pool, GetVideoFrame() lends it out, and
 * ReleaseVideoFrame() makes it free again, so a consumer that does not release frames stalls the
 * producer. Audio is copied in and out between a read and a write position. SetErrorStatus() ends
 * the waits of the producer, the stop event those of the consumer.
 */
#include "TeskEncEngine/stream/CSourceStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "TeskEncEngine/stream/ProducerWait.h"
#include "TeskEncEngine/stream/SourceFrameCopy.h"
#include "TeskEncodeResult.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

namespace {

constexpr int kPoolFrames = 16;
constexpr INT kAudioSeconds = 4;

// Waiting for zero milliseconds only looks at the event. A null event counts as not set.
bool IsSet(platform::Event* stop) { return stop && stop->Wait(0) == WAIT_OBJECT_0; }

}  // namespace

CSourceStream::CSourceStream(std::shared_ptr<PollingClock> clock) : clock_(std::move(clock)) {}

CSourceStream::~CSourceStream() {
  ResetStream();
  std::lock_guard held(videoLock_);
  // ResetStream() leaves the lent frames alone, so they are dropped here.
  inUse_.clear();
}

// Returns a reference of the caller's own, so the logger stays alive during a call even if
// ResetStream() drops the member meanwhile.
platform::ComPtr<ITeskLogger> CSourceStream::Logger() {
  std::lock_guard held(loggerLock_);
  return logger_;
}

HRESULT CSourceStream::PrepareStream(ITeskLogger* logger, IRovaVideoInfo* video, IRovaAudioInfo* audio) noexcept try {
  ResetStream();
  platform::ComPtr<IRovaLogger> rovaLogger;
  // A logger that cannot be made stays null, and nothing is logged.
  if (logger) (void)CreateRovaLoggerHelperOverTeskLogger(logger, rovaLogger.ReleaseAndGetAddressOf());
  {
    std::lock_guard held(loggerLock_);
    logger_ = platform::ComPtr<ITeskLogger>(logger);
    rovaLogger_ = rovaLogger;
  }
  if (video) {
    // Filled locally first: when a frame cannot be made, the member pool stays empty rather than
    // partly filled.
    FrameList pool;
    for (int i = 0; i < kPoolFrames; ++i) {
      platform::ComPtr<IRovaVideoFrame> frame;
      const HRESULT hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), video, rovaLogger.Get());
      if (FAILED(hr)) return hr;
      pool.push_back(std::move(frame));
    }
    std::lock_guard held(videoLock_);
    pool_ = std::move(pool);
  }
  if (audio) {
    // For 48000 samples per second at 4 bytes a block this is 768000 bytes, for each of the two
    // buffers.
    const INT bytes = audio->GetBlockAlign() * audio->GetSamplesPerSec() * kAudioSeconds;
    platform::ComPtr<IRovaBuffer> current;
    platform::ComPtr<IRovaBuffer> spare;
    HRESULT hr = CreateRovaBuffer(current.ReleaseAndGetAddressOf(), bytes, rovaLogger.Get());
    if (SUCCEEDED(hr)) hr = CreateRovaBuffer(spare.ReleaseAndGetAddressOf(), bytes, rovaLogger.Get());
    if (FAILED(hr)) return hr;
    std::lock_guard held(audioLock_);
    audio_ = std::move(current);
    spare_ = std::move(spare);
    // Positions into buffers that are gone mean nothing in the new ones.
    readPosition_ = writePosition_ = 0;
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceStream::SetVideoFrame(IRovaVideoFrame* frame, INT flags) noexcept try {
  const platform::ComPtr<ITeskLogger> logger = Logger();
  if (!frame) {
    if (logger) logger->ErrorLog(L"CSourceStream::SetVideoFrame() null frame");
    return E_POINTER;
  }
  ProducerWait wait(*clock_, logger.Get(), L"SetVideoFrame");
  for (;;) {
    // Read again in every round, so an error set while the producer waits ends the call.
    const HRESULT status = errorStatus_.load();
    if (FAILED(status)) return status;
    platform::ComPtr<IRovaVideoFrame> target;
    {
      std::lock_guard held(videoLock_);
      // Once prepared, the frames are spread over these three lists, and one producer takes out
      // one at a time. All three empty therefore means there are no frames, and waiting would not
      // help.
      if (pool_.empty() && queue_.empty() && inUse_.empty()) {
        if (logger) logger->ErrorLog(L"CSourceStream::SetVideoFrame() stream has no video format");
        return E_FAIL;
      }
      if (!pool_.empty()) {
        target = std::move(pool_.front());
        pool_.pop_front();
      }
    }
    // The frame is in no list now, so it can be filled without the lock.
    if (target) {
      // A frame whose copy failed holds no picture: it goes back to the pool.
      const HRESULT copied = CopySourceFrame(frame, target.Get(), (flags & TESK_SOURCE_EXCHANGE) != 0);
      {
        std::lock_guard held(videoLock_);
        (FAILED(copied) ? pool_ : queue_).push_back(std::move(target));
      }
      if (FAILED(copied) && logger)
        logger->ErrorLog(L"CSourceStream::SetVideoFrame() frame copy failed. hr : 0x%08x", copied);
      return FAILED(copied) ? copied : S_OK;
    }
    // Reached when every frame is queued or in use. S_OK means try again; any other result ends
    // the call.
    const HRESULT waited = wait.Next(flags);
    if (waited != S_OK) return waited;
  }
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceStream::SetAudioBuffer(const BYTE* data, UINT length, INT flags) noexcept try {
  const platform::ComPtr<ITeskLogger> logger = Logger();
  if (!data && length > 0) {
    if (logger) logger->ErrorLog(L"CSourceStream::SetAudioBuffer() null data");
    return E_POINTER;
  }
  UINT capacity = 0;
  {
    std::lock_guard held(audioLock_);
    capacity = audio_ ? static_cast<UINT>(audio_->GetLength()) : 0;
  }
  // Also protects the loop below: with a capacity of 0 each piece would be empty and done would
  // never grow.
  if (capacity == 0) {
    if (logger) logger->ErrorLog(L"CSourceStream::SetAudioBuffer() stream has no audio format");
    return E_FAIL;
  }
  // A block larger than the whole queue goes in as pieces that fit; with
  // TESK_SOURCE_NO_WAIT the pieces already queued stay queued.
  UINT done = 0;
  // The body runs once even for an empty block, which thereby still reports an error status. With
  // a capacity of 768000, a block of 2000000 bytes goes in as 768000, 768000 and 464000.
  do {
    const UINT piece = std::min(capacity, length - done);
    const HRESULT hr = AppendAudio(data + done, piece, flags);
    if (hr != S_OK) return hr;
    done += piece;
  } while (done < length);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceStream::AppendAudio(const BYTE* data, UINT length, INT flags) {
  ProducerWait wait(*clock_, Logger().Get(), L"SetAudioBuffer");
  for (;;) {
    const HRESULT status = errorStatus_.load();
    if (FAILED(status)) return status;
    // A piece is never larger than the buffer, so it fits at the latest when the consumer has read
    // everything.
    const HRESULT appended = TryAppendAudio(data, length);
    if (appended != S_FALSE) return appended;
    const HRESULT waited = wait.Next(flags);
    if (waited != S_OK) return waited;
  }
}

// Keeps readPosition_ <= writePosition_ <= capacity, on which the unsigned subtractions here and
// in GetAudioBuffer() rely.
HRESULT CSourceStream::TryAppendAudio(const BYTE* data, UINT length) {
  std::lock_guard held(audioLock_);
  if (!audio_) return E_FAIL;
  const UINT capacity = static_cast<UINT>(audio_->GetLength());
  if (capacity - writePosition_ >= length) {
    // An empty block may come with a null pointer, which must not reach memcpy.
    if (length > 0) std::memcpy(audio_->GetPointer() + writePosition_, data, length);
    writePosition_ += length;
    return S_OK;
  }
  const UINT unread = writePosition_ - readPosition_;
  // Compaction frees only the bytes already read; if that is not enough, nothing is changed and
  // the caller waits.
  if (capacity - unread < length) return S_FALSE;
  // Moves the unread bytes to the front of the spare buffer, adds the new ones and swaps the two.
  // With capacity 768000, read 700000 and write 760000, a piece of 20000 does not fit the tail of
  // 8000; the 60000 unread bytes move, and the positions become 0 and 80000.
  BYTE* compacted = spare_->GetPointer();
  if (unread > 0) std::memcpy(compacted, audio_->GetPointer() + readPosition_, unread);
  std::memcpy(compacted + unread, data, length);
  readPosition_ = 0;
  writePosition_ = unread + length;
  std::swap(audio_, spare_);
  return S_OK;
}

HRESULT CSourceStream::GetVideoFrame(IRovaVideoFrame** out, INT flags, platform::Event* stop) noexcept try {
  if (!out) return E_POINTER;
  for (;;) {
    // The stop is read before the queue: a frame queued before the stop
    // is then always seen.
    const bool stopping = IsSet(stop);
    {
      std::lock_guard held(videoLock_);
      if (!queue_.empty()) {
        // The list keeps its own reference while the frame is lent, so that ReleaseVideoFrame()
        // can find it.
        inUse_.push_back(std::move(queue_.front()));
        queue_.pop_front();
        inUse_.back().CopyTo(out);
        return S_OK;
      }
    }
    if (flags & TESK_SOURCE_NO_WAIT_FOR_DATA) return TESK_E_WOULD_WAIT;
    // Comes after the queue, so a stop lets the queue drain: with three frames left, three calls
    // still deliver and the fourth returns E_ABORT.
    if (stopping) {
      if (const auto logger = Logger()) logger->InfoLog(L"thread break command detected in GetVideoFrame()");
      return E_ABORT;
    }
    clock_->SleepMs(1);
  }
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceStream::ReleaseVideoFrame(IRovaVideoFrame* frame) noexcept try {
  std::lock_guard held(videoLock_);
  // Found by pointer, so the caller must hand back the very pointer it was lent. A null, unknown
  // or already released frame gives E_FAIL.
  const auto found = std::find_if(inUse_.begin(), inUse_.end(), [frame](const auto& f) { return f.Get() == frame; });
  if (!frame || found == inUse_.end()) return E_FAIL;
  pool_.push_back(std::move(*found));
  inUse_.erase(found);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSourceStream::GetAudioBuffer(BYTE* destination, UINT capacity, UINT* count, INT flags,
                                      platform::Event* stop) noexcept try {
  if (!count || (!destination && capacity > 0)) return E_POINTER;
  *count = 0;
  for (;;) {
    // Read before the data, as in GetVideoFrame(), so bytes queued before the stop are still
    // delivered.
    const bool stopping = IsSet(stop);
    {
      std::lock_guard held(audioLock_);
      if (audio_ && writePosition_ != readPosition_) {
        const UINT bytes = std::min(capacity, writePosition_ - readPosition_);
        if (bytes > 0) std::memcpy(destination, audio_->GetPointer() + readPosition_, bytes);
        readPosition_ += bytes;
        *count = bytes;
        // S_FALSE arises only when data is waiting but the caller gave a capacity of 0.
        return bytes > 0 ? S_OK : S_FALSE;
      }
    }
    if (flags & TESK_SOURCE_NO_WAIT_FOR_DATA) return TESK_E_WOULD_WAIT;
    if (stopping) {
      if (const auto logger = Logger()) logger->InfoLog(L"thread break command detected in GetAudioBuffer()");
      return E_ABORT;
    }
    clock_->SleepMs(1);
  }
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Each lock is released before the next is taken, so there is no lock order to keep. Frames in use
// stay listed, and the audio positions are left for PrepareStream() to set to 0.
HRESULT CSourceStream::ResetStream() noexcept try {
  {
    std::lock_guard held(videoLock_);
    pool_.clear();
    queue_.clear();
  }
  {
    std::lock_guard held(audioLock_);
    audio_.Reset();
    spare_.Reset();
  }
  std::lock_guard held(loggerLock_);
  rovaLogger_.Reset();
  logger_.Reset();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Seen by the two producer calls only. The value stays until another is stored; neither
// ResetStream() nor PrepareStream() clears it.
HRESULT CSourceStream::SetErrorStatus(HRESULT status) noexcept {
  errorStatus_.store(status);
  return S_OK;
}

UINT CSourceStream::GetQueuedFrameCount() noexcept try {
  std::lock_guard held(videoLock_);
  // Frames lent to the consumer are no longer counted.
  return static_cast<UINT>(queue_.size());
} catch (...) {
  return 0;
}

// The new stream has no buffers yet: until PrepareStream() both producer calls return E_FAIL.
HRESULT CreateSourceStream(ITeskSourceStream** out, std::shared_ptr<PollingClock> clock) {
  return platform::CreateComObject<CSourceStream, ITeskSourceStream>(out, platform::NoInit{},
                                                                     clock ? std::move(clock) : SystemPollingClock());
}
