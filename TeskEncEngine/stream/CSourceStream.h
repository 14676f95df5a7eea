#pragma once
// The engine's source stream (TeskSourceStream.h): a pool of 16
// system-memory frames circulating pool -> queue -> in use -> pool under the
// video lock, and PCM bytes in two buffers of four seconds (the current one
// and a spare for compaction) under the audio lock. No lock is held while
// sleeping, copying a frame or logging.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "RovaBuffer.h"
#include "TeskEncEngine/stream/PollingClock.h"
#include "TeskSourceStream.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CSourceStream final : public platform::ComObject<ITeskSourceStream> {
 public:
  explicit CSourceStream(std::shared_ptr<PollingClock> clock);
  ~CSourceStream() override;

  HRESULT PrepareStream(ITeskLogger* logger, IRovaVideoInfo* video, IRovaAudioInfo* audio) noexcept override;
  HRESULT SetVideoFrame(IRovaVideoFrame* frame, INT flags) noexcept override;
  HRESULT SetAudioBuffer(const BYTE* data, UINT length, INT flags) noexcept override;
  HRESULT GetVideoFrame(IRovaVideoFrame** out, INT flags, platform::Event* stop) noexcept override;
  HRESULT ReleaseVideoFrame(IRovaVideoFrame* frame) noexcept override;
  HRESULT GetAudioBuffer(BYTE* destination, UINT capacity, UINT* count, INT flags,
                         platform::Event* stop) noexcept override;
  HRESULT ResetStream() noexcept override;
  HRESULT SetErrorStatus(HRESULT status) noexcept override;
  UINT GetQueuedFrameCount() noexcept override;

 private:
  using FrameList = std::deque<platform::ComPtr<IRovaVideoFrame>>;

  // One piece of at most the audio capacity.
  [[nodiscard]] HRESULT AppendAudio(const BYTE* data, UINT length, INT flags);
  // S_OK and the bytes appended, S_FALSE when they do not fit now.
  [[nodiscard]] HRESULT TryAppendAudio(const BYTE* data, UINT length);
  platform::ComPtr<ITeskLogger> Logger();

  const std::shared_ptr<PollingClock> clock_;
  std::atomic<HRESULT> errorStatus_{S_OK};

  std::mutex loggerLock_;
  platform::ComPtr<ITeskLogger> logger_;
  platform::ComPtr<IRovaLogger> rovaLogger_;

  std::mutex videoLock_;
  FrameList pool_;
  FrameList queue_;
  FrameList inUse_;

  std::mutex audioLock_;
  platform::ComPtr<IRovaBuffer> audio_;
  platform::ComPtr<IRovaBuffer> spare_;
  UINT readPosition_ = 0;
  UINT writePosition_ = 0;
};

// Makes a source stream; without a clock the system's.
[[nodiscard]] HRESULT CreateSourceStream(ITeskSourceStream** out, std::shared_ptr<PollingClock> clock = nullptr);
