/*
 * Keeps the wanted volume apart from the mute, reading the output pointer afresh on each call.
 */
#include "RovaPlayer/playback/PlayerAudioVolume.h"

void PlayerAudioVolume::Adopt() {
  if (IAudioPlayer* output = *output_) volume_ = output->GetVolume();
}

HRESULT PlayerAudioVolume::SetVolume(INT percent) {
  IAudioPlayer* output = *output_;
  if (!output) return E_FAIL;
  if (mute_) {
    // Only remembered while muted: SetVolume(40) keeps the output at 0, and a later SetMute(0)
    // sends it 40.
    volume_ = percent;
    return output->SetVolume(0);
  }
  const HRESULT hr = output->SetVolume(percent);
  volume_ = output->GetVolume();
  return hr;
}

INT PlayerAudioVolume::GetVolume() noexcept { return *output_ ? volume_.load() : 100; }

HRESULT PlayerAudioVolume::SetMute(INT mute) {
  IAudioPlayer* output = *output_;
  if (!output) return E_FAIL;
  const HRESULT hr = output->SetVolume(mute ? 0 : volume_.load());
  if (SUCCEEDED(hr)) mute_ = mute;
  return hr;
}

INT PlayerAudioVolume::GetMute() noexcept { return *output_ ? mute_.load() : 0; }
