#pragma once
// A video back end for the operator tests: each frame becomes one unit of
// stream 0 holding the frame's first byte, pushed on the calling thread.
// It keeps the times and bytes it was given and counts its calls; a test
// may make a frame fail or hold the encode thread inside SetVideoFrame.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskMultiplexer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeVideoEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  static platform::ComPtr<FakeVideoEncoder> Create(UINT rateNumerator, UINT rateDenominator) {
    platform::ComPtr<FakeVideoEncoder> encoder(new FakeVideoEncoder);
    encoder->format_ = Nv12Format(64, 48, RovaMakePair(rateNumerator, rateDenominator));
    return encoder;
  }

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override {
    std::lock_guard held(lock_);
    multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
    return S_OK;
  }
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_H264; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    format_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() noexcept override { return 8000000; }
  HRESULT Open() noexcept override {
    ++opens;
    return S_OK;
  }
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept override {
    if (beforeFrame) beforeFrame(static_cast<int>(times.size()));
    const BYTE first = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer()[0];
    std::lock_guard held(lock_);
    times.push_back(time);
    bytes.push_back(first);
    if (failAtFrame == static_cast<int>(times.size()) - 1) return E_UNEXPECTED;
    return multiplexer_ ? multiplexer_->SetVideoEsBuffer(0, time, &first, 1) : S_OK;
  }
  HRESULT Flush() noexcept override {
    ++flushes;
    return S_OK;
  }
  HRESULT Close() noexcept override {
    ++closes;
    return S_OK;
  }
  HRESULT Reopen() noexcept override {
    ++reopens;
    return S_OK;
  }

  // Read after the operator's thread has ended.
  std::vector<INT64> times;
  std::vector<BYTE> bytes;
  int failAtFrame = -1;
  std::function<void(int frameIndex)> beforeFrame;
  std::atomic<int> opens{0}, flushes{0}, closes{0}, reopens{0};

 private:
  std::mutex lock_;
  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
};
