/*
 * Tries the XAudio2 player, then the DirectSound player, and falls back to the silent one, logging
 * each device failure on the way. The environment setting is read again at each call, and only the
 * exact value "silent" skips both devices.
 */
#include "RovaPlayer/audio/AudioOutputChoice.h"

#include <cstdlib>
#include <string_view>

#include "RovaPlayer/audio/CDummyAudioPlayer.h"
#include "common/log/RovaLog.h"

namespace {

bool DevicesRefused() {
  const char* setting = std::getenv("VYRA_AUDIO_OUTPUT");
  return setting && std::string_view(setting) == "silent";
}

}  // namespace

HRESULT CreateAudioOutput(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond, INT bitsPerSample,
                          IRovaLogger* logger, const AudioDeviceMakers& devices) {
  const CRovaLog log(logger);
  if (!DevicesRefused()) {
    // An empty maker becomes E_FAIL, so a missing device is logged and passed over just like one
    // that fails to open.
    HRESULT hr = devices.voice ? CXAudioPlayer::Create(out, capacity, channels, samplesPerSecond, bitsPerSample, logger,
                                                       devices.voice)
                               : E_FAIL;
    if (SUCCEEDED(hr)) return hr;
    log.Error(L"XAudio2 audio player could not open (0x%08X)", static_cast<unsigned>(hr));
    hr = devices.buffer
             ? CDSoundPlayer::Create(out, capacity, channels, samplesPerSecond, bitsPerSample, devices.buffer)
             : E_FAIL;
    if (SUCCEEDED(hr)) return hr;
    log.Error(L"DirectSound audio player could not open (0x%08X)", static_cast<unsigned>(hr));
  }
  return CDummyAudioPlayer::Create(out, capacity, channels, samplesPerSecond, bitsPerSample);
}
