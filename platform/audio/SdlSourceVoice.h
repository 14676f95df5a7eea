#pragma once
// The source voice over one device: while started, the device takes the
// submitted buffers' bytes in order, and a buffer ends as soon as the device
// has taken its last byte; the callback hears of it on the device's thread
// before the rest of the period is filled, so a buffer submitted from the
// callback follows without a gap. Where nothing is queued, or the voice is
// stopped, the device plays silence.

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SourceVoice.h"

namespace platform::audio {

class SdlSourceVoice final : public SourceVoice {
 public:
  // The device's failures as AudioDevice::Open.
  [[nodiscard]] static HRESULT Create(INT channels, INT samplesPerSecond, INT bitsPerSample,
                                      SourceVoiceCallback* callback, std::unique_ptr<SourceVoice>* out,
                                      std::string* reason);
  ~SdlSourceVoice() override;

  HRESULT Start() override;
  HRESULT Stop() override;
  HRESULT SubmitSourceBuffer(const VoiceBuffer& buffer) override;
  UINT GetBuffersQueued() override;
  HRESULT SetVolume(float volume) override;
  float GetVolume() override;

 private:
  explicit SdlSourceVoice(SourceVoiceCallback* callback) : callback_(callback) {}
  void Take(BYTE* out, DWORD bytes);

  SourceVoiceCallback* const callback_;
  std::unique_ptr<AudioDevice> device_;

  std::mutex lock_;
  bool started_ = false;
  std::deque<VoiceBuffer> queued_;
  // Bytes of the front buffer the device has taken, and whether its start
  // was told.
  DWORD frontTaken_ = 0;
  bool frontStarted_ = false;
  float volume_ = 1.0f;
};

}  // namespace platform::audio
