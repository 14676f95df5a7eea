#pragma once
// A sound output's voice for tests: it keeps what was submitted until the
// test (or a device thread of its own) begins or ends the oldest buffer.

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/audio/SourceVoice.h"

class FakeSourceVoice final : public platform::audio::SourceVoice {
 public:
  explicit FakeSourceVoice(platform::audio::SourceVoiceCallback* callback) : callback_(callback) {}

  HRESULT Start() override {
    started = true;
    return S_OK;
  }
  HRESULT Stop() override {
    started = false;
    return S_OK;
  }
  HRESULT SubmitSourceBuffer(const platform::audio::VoiceBuffer& buffer) override {
    if (refuse) return E_INVALIDARG;
    std::lock_guard hold(lock_);
    queued_.push_back(buffer);
    submittedBytes.emplace_back(buffer.data, buffer.data + buffer.bytes);
    return S_OK;
  }
  UINT GetBuffersQueued() override {
    std::lock_guard hold(lock_);
    return static_cast<UINT>(queued_.size());
  }
  HRESULT SetVolume(float value) override {
    volume = value;
    return S_OK;
  }
  float GetVolume() override { return volume; }

  // Begins the oldest buffer as the device's thread would; false when none.
  bool StartOne() {
    void* context = nullptr;
    {
      std::lock_guard hold(lock_);
      if (queued_.empty()) return false;
      context = queued_.front().context;
    }
    callback_->OnBufferStart(context);
    return true;
  }

  // Ends the oldest buffer as the device's thread would; false when none.
  bool EndOne() {
    void* context = nullptr;
    {
      std::lock_guard hold(lock_);
      if (queued_.empty()) return false;
      context = queued_.front().context;
      queued_.pop_front();
    }
    callback_->OnBufferEnd(context);
    return true;
  }

  std::atomic<bool> started{false};
  std::atomic<bool> refuse{false};
  std::atomic<float> volume{1.0f};
  std::vector<std::vector<BYTE>> submittedBytes;

 private:
  platform::audio::SourceVoiceCallback* const callback_;
  std::mutex lock_;
  std::deque<platform::audio::VoiceBuffer> queued_;
};
