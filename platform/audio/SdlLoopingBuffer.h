#pragma once
// The looping buffer over one device: the device takes a period at a time
// from the read offset on while the buffer plays, and silence while it is
// stopped. The write cursor is where the device will take next; the play
// cursor lies one period behind it, the bytes the device holds and is
// playing. Lock holds the device's next take until Unlock, so the device
// never reads bytes half written.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/LoopingBuffer.h"

namespace platform::audio {

class SdlLoopingBuffer final : public LoopingBuffer {
 public:
  // E_INVALIDARG for a size that is not a whole number of sample instants;
  // the device's failures as AudioDevice::Open.
  [[nodiscard]] static HRESULT Create(INT channels, INT samplesPerSecond, INT bitsPerSample, DWORD bytes,
                                      std::unique_ptr<LoopingBuffer>* out, std::string* reason);
  ~SdlLoopingBuffer() override;

  DWORD GetSize() override;
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT Stop() override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT SetVolume(LONG hundredthsOfDecibel) override;
  HRESULT GetVolume(LONG* hundredthsOfDecibel) override;

 private:
  explicit SdlLoopingBuffer(DWORD bytes) : samples_(bytes) {}
  void Take(BYTE* out, DWORD bytes);

  std::vector<BYTE> samples_;
  std::unique_ptr<AudioDevice> device_;
  DWORD periodBytes_ = 0;

  // Guards everything below and the samples between Lock and Unlock.
  std::mutex lock_;
  bool locked_ = false;
  bool playing_ = false;
  DWORD readOffset_ = 0;
  UINT64 taken_ = 0;
  LONG volume_ = 0;
};

}  // namespace platform::audio
