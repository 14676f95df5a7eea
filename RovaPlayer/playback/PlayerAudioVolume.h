#pragma once
// The engine's volume and mute over its audio output. The volume kept is the
// one the output really uses, so a muted output remembers it and unmuting
// gives it back.

#include <atomic>

#include "RovaPlayer/audio/IAudioPlayer.h"

class PlayerAudioVolume {
 public:
  // The output may be null (none yet, or gone) and change between calls.
  explicit PlayerAudioVolume(IAudioPlayer* const* output) : output_(output) {}

  // Reads back what a fresh output uses.
  void Adopt();
  // E_FAIL without an output.
  [[nodiscard]] HRESULT SetVolume(INT percent);
  // 100 without an output.
  INT GetVolume() noexcept;
  // E_FAIL without an output.
  [[nodiscard]] HRESULT SetMute(INT mute);
  // 0 without an output.
  INT GetMute() noexcept;

 private:
  IAudioPlayer* const* const output_;
  std::atomic<INT> volume_{100};
  std::atomic<INT> mute_{0};
};
