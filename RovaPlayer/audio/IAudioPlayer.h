#pragma once
// The engine's sound output. The number of pushed audio frames a player has
// completely played is the engine's master clock; a picture waits also for
// its own sound to begin.

#include "RovaAudio.h"
#include "RovaPlayer/audio/ProgressSignal.h"
#include "platform/com/Unknown.h"

struct IAudioPlayer : IUnknown {
  // E_FAIL when the monitor thread does not start.
  [[nodiscard]] virtual HRESULT StartMonitor() noexcept = 0;
  [[nodiscard]] virtual HRESULT StopMonitor() noexcept = 0;
  [[nodiscard]] virtual HRESULT Play(INT preroll) noexcept = 0;
  // Removes pushed frames not yet played, newest first, until at most keep
  // remain, as far as the device allows; dropped (may be null) receives how
  // many were removed.
  [[nodiscard]] virtual HRESULT DropQueued(INT keep, INT* dropped) noexcept = 0;
  [[nodiscard]] virtual HRESULT Stop() noexcept = 0;
  [[nodiscard]] virtual HRESULT Reset() noexcept = 0;
  // Copies the frame's samples. A full player waits until frames are played,
  // dropped or reset (wait non-zero) or answers E_FAIL (wait 0).
  [[nodiscard]] virtual HRESULT PushFrame(IRovaAudioFrame* frame, INT wait) noexcept = 0;
  virtual INT GetCapacity() noexcept = 0;
  virtual INT GetQueuedCount() noexcept = 0;
  virtual INT GetFreeCount() noexcept = 0;
  virtual INT GetPlayedFrameCount() noexcept = 0;
  // The played frames and the one whose sound has begun to play, if any:
  // after a gap in the sound a pushed frame plays only some time later.
  virtual INT GetStartedFrameCount() noexcept = 0;
  // Notified whenever frames have played or begun to play, from the
  // device's side, until another (or null) is set; the engine's waits for
  // the sound end on it.
  virtual void SetProgressSignal(ProgressSignal* signal) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetVolume(INT percent) noexcept = 0;
  virtual INT GetVolume() noexcept = 0;
  virtual ~IAudioPlayer() noexcept = default;
};
PLATFORM_INTERFACE_ID(IAudioPlayer, "CA381C59-2F7F-4809-8E1B-3501D33CAE4B");
