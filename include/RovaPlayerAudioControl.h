#pragma once
// Volume and mute of the timeline player's sound.
// Threads: may be called from any thread; each call is applied whole.

#include "platform/com/Unknown.h"

struct IRovaPlayerAudioControl : IUnknown {
  // Percent; E_FAIL while there is no sound output. While muted the value
  // is remembered for unmuting.
  [[nodiscard]] virtual HRESULT SetVolume(INT percent) noexcept = 0;
  // The percentage the output really uses; 100 without an output.
  virtual INT GetVolume() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMute(INT mute) noexcept = 0;
  // 0 without an output.
  virtual INT GetMute() noexcept = 0;

 protected:
  ~IRovaPlayerAudioControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaPlayerAudioControl, "1C395364-C103-44C7-A62F-BB0F26C69F06");
