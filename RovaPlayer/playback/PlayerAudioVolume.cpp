/*
 * Passes volume and mute to whichever output the shared pointer names at each call and keeps the
 * volume aside for unmuting.
 */
#include "RovaPlayer/playback/PlayerAudioVolume.h"

void PlayerAudioVolume::Adopt() {
  if (IAudioPlayer* output = *output_) volume_ = output->GetVolume();
}

HRESULT PlayerAudioVolume::SetVolume(INT percent) {
  IAudioPlayer* output = *output_;
  if (!output) return E_FAIL;
  if (mute_) {
    volume_ = percent;
    output->SetVolume(0);
    return S_OK;
  }
  output->SetVolume(percent);
  // The output may settle on another value than percent, so its own figure is kept.
  volume_ = output->GetVolume();
  return S_OK;
}

INT PlayerAudioVolume::GetVolume() { return *output_ ? volume_.load() : 100; }

HRESULT PlayerAudioVolume::SetMute(INT mute) {
  IAudioPlayer* output = *output_;
  if (!output) return E_FAIL;
  mute_ = mute;
  output->SetVolume(mute ? 0 : volume_.load());
  return S_OK;
}

INT PlayerAudioVolume::GetMute() { return *output_ ? mute_.load() : 0; }
