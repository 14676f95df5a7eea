#pragma once
// One playback device of the system's sound server, opened for a PCM format
// of 16-bit samples, whose callback asks for one period at a time on the
// device's own thread. A period is a hundredth of a second (480 samples at
// 48 kHz), the pass in which the sound engines the player was written for
// mix: a buffer's end is told at most one period after its last sample, so
// the sound of two pictures at 60 frames a second never ends in one
// period. The device plays as soon as it is open and until it is closed.
// SDL_AUDIODRIVER picks the driver: "dummy" is a silent device paced in real
// time, "disk" writes what the device takes to SDL_DISKAUDIOFILE.

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

namespace platform::audio {

class AudioDevice {
 public:
  // Fills bytes of the period's samples; called on the device's thread only.
  using Fill = std::function<void(BYTE* out, DWORD bytes)>;

  // E_INVALIDARG for another sample width than 16 bits or a format without
  // channels or a rate of a whole period; E_FAIL when no device opens, with
  // the sound system's reason in *reason (may be null).
  [[nodiscard]] static HRESULT Open(INT channels, INT samplesPerSecond, INT bitsPerSample, Fill fill,
                                    std::unique_ptr<AudioDevice>* out, std::string* reason);

  // Closes the device: the callback has returned for the last time.
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  DWORD PeriodBytes() const { return periodBytes_; }

 private:
  AudioDevice(Fill fill, DWORD periodBytes) : fill_(std::move(fill)), periodBytes_(periodBytes) {}
  static void Callback(void* device, unsigned char* out, int bytes);

  const Fill fill_;
  const DWORD periodBytes_;
  unsigned id_ = 0;
};

// The samples per period at a rate: a fiftieth of a second where a
// hundredth is not a whole number of samples (22,050 Hz), so that the
// period keeps its exact length.
constexpr INT AudioPeriodSamples(INT samplesPerSecond) {
  return samplesPerSecond % 100 == 0 ? samplesPerSecond / 100 : samplesPerSecond / 50;
}

}  // namespace platform::audio
