/*
 * Opens a playback device and feeds it by calling the owner's fill function once per period on
 * SDL's audio thread. Open checks the format, takes one use of SDL's audio subsystem, opens the
 * device and starts it. The destructor closes the device before giving that use back, so each open
 * device holds exactly one.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <mutex>

namespace platform::audio {

namespace {

// SDL counts its subsystem's users but does not guard the count.
std::mutex subsystemLock;

// A success must be paired with one StopAudioSubsystem; a failure takes no use and needs none.
[[nodiscard]] bool StartAudioSubsystem(std::string* reason) {
  std::lock_guard hold(subsystemLock);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  if (reason) *reason = SDL_GetError();
  return false;
}

void StopAudioSubsystem() {
  std::lock_guard hold(subsystemLock);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

HRESULT AudioDevice::Open(INT channels, INT samplesPerSecond, INT bitsPerSample, Fill fill,
                          std::unique_ptr<AudioDevice>* out, std::string* reason) {
  if (!out || !fill) return E_POINTER;
  const INT periodSamples = AudioPeriodSamples(samplesPerSecond);
  if (bitsPerSample != 16 || channels <= 0 || channels > 8 || periodSamples <= 0 || periodSamples > 0xFFFF)
    return E_INVALIDARG;
  // Two bytes a sample: 48 kHz stereo gives 480 * 2 * 2 = 1920 bytes.
  const auto periodBytes = static_cast<DWORD>(periodSamples * channels * 2);
  std::unique_ptr<AudioDevice> device(new AudioDevice(std::move(fill), periodBytes));
  if (!StartAudioSubsystem(reason)) return E_FAIL;

  SDL_AudioSpec wanted{};
  wanted.freq = samplesPerSecond;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(channels);
  wanted.samples = static_cast<Uint16>(periodSamples);
  wanted.callback = &AudioDevice::Callback;
  wanted.userdata = device.get();
  // No changes allowed: SDL converts to whatever the hardware takes, so the
  // callback always sees the format asked for and whole periods.
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (id == 0) {
    if (reason) *reason = SDL_GetError();
    StopAudioSubsystem();
    return E_FAIL;
  }
  // Set only on success: while id_ is 0 the destructor leaves the subsystem alone, since a failed
  // Open keeps no use of it.
  device->id_ = id;
  // SDL opens devices paused; from here on fill may be called, even before Open returns.
  SDL_PauseAudioDevice(id, 0);
  *out = std::move(device);
  return S_OK;
}

AudioDevice::~AudioDevice() {
  if (id_ == 0) return;
  SDL_CloseAudioDevice(id_);
  StopAudioSubsystem();
}

void AudioDevice::Callback(void* device, unsigned char* out, int bytes) {
  static_cast<AudioDevice*>(device)->fill_(out, static_cast<DWORD>(bytes));
}

}  // namespace platform::audio
