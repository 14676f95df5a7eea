#pragma once
// The playback engine between the producer, the screen and the loudspeaker:
// the producer fills an empty frame tuple and the staging audio frame and
// commits them; the engine queues the tuple and pushes the sound, one video
// frame of 48 kHz stereo samples, to the audio output; the preview takes a
// tuple only when the output has played as many frames as tuples have left
// the queue, so the sound is the master clock.

#include <functional>
#include <vector>

#include "RovaAudio.h"
#include "RovaFileReader.h"
#include "RovaPlayer/audio/IAudioPlayer.h"
#include "RovaPreview.h"
#include "platform/win/Event.h"

struct IRovaPlaybackEngine : IUnknown {
  // n tuples, at least 64; E_INVALIDARG once the engine has an audio output.
  [[nodiscard]] virtual HRESULT SetQueueDepth(INT n) noexcept = 0;
  [[nodiscard]] virtual HRESULT Start() noexcept = 0;
  // E_FAIL when not started.
  [[nodiscard]] virtual HRESULT Stop() noexcept = 0;
  [[nodiscard]] virtual HRESULT Play(INT preroll) noexcept = 0;
  // Trims the queues to keep frames (0 counts as 1); frame receives the tag
  // of the newest frame kept. S_FALSE when fewer frames were queued.
  [[nodiscard]] virtual HRESULT Pause(INT keep, INT* dropped, INT64* frame) noexcept = 0;
  // ROVA_E_FRAME_NOT_READY when the trim has not taken effect in time
  // (-1: no limit).
  [[nodiscard]] virtual HRESULT WaitForAudio(INT timeoutMs) noexcept = 0;
  // Returns every tuple to the free queue and restarts both clocks.
  [[nodiscard]] virtual HRESULT Reset() noexcept = 0;
  // An empty tuple and the staging audio frame, one reference each;
  // ROVA_E_FRAME_NOT_READY when none is free in time.
  [[nodiscard]] virtual HRESULT GetFreeBuffers(IRovaVideoFrameTuple** tuple, IRovaAudioFrame** audio,
                                               INT noWait) noexcept = 0;
  // Queues what was filled; S_FALSE when a Reset took the tuple back first.
  // When the sound output refuses the sound, the picture stays queued and
  // plays without it, and the output's failure is returned.
  [[nodiscard]] virtual HRESULT Commit() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetQueueState(INT* ready, INT* depth) noexcept = 0;
  // The tag of the picture on the screen: the one the preview last reported
  // drawn, or the newest one the sound passed by before it could be shown.
  [[nodiscard]] virtual HRESULT GetCurrentFrame(INT64* frame) noexcept = 0;
  // Tuples taken off the ready queue and drawn, or retired unseen; it moves
  // together with the frame on the screen.
  [[nodiscard]] virtual HRESULT GetShownCount(INT64* count) noexcept = 0;
  // Gives back what GetFreeBuffers handed out, unfilled: a picture that
  // could not be made reaches neither the screen nor, with its sound, the
  // clock. S_FALSE when nothing was handed out.
  [[nodiscard]] virtual HRESULT Discard() noexcept = 0;
  // For a thread that also waits on events of its own: the event is set
  // each time the preview reports a picture drawn, new or again, and
  // whenever pictures leave the queues unseen, until it is unwatched (which
  // no Set outlasts). The shown count, the frame on the screen and the free
  // tuples change only with it, and while play goes on the sound's room
  // grows with them.
  [[nodiscard]] virtual HRESULT WatchPictures(platform::Event* event) noexcept = 0;
  virtual void UnwatchPictures(platform::Event* event) noexcept = 0;
  virtual ~IRovaPlaybackEngine() noexcept = default;
};
PLATFORM_INTERFACE_ID(IRovaPlaybackEngine, "E5EAE5C9-C7A6-4DC9-8843-15FAEA4F535B");

// Makes the audio output for capacity frames of the format.
using AudioOutputMaker = std::function<HRESULT(IAudioPlayer** out, INT capacity, INT channels, INT samplesPerSecond,
                                               INT bitsPerSample, IRovaLogger* logger)>;

// Over the system's sound device, else the silent clock.
[[nodiscard]] HRESULT CreatePlaybackEngine(IRovaPlaybackEngine** out, IRovaPreview* preview,
                                           const std::vector<RovaPreviewTrackParam>& tracks, IRovaLogger* logger);
// The same over the given audio output.
[[nodiscard]] HRESULT CreatePlaybackEngine(IRovaPlaybackEngine** out, IRovaPreview* preview,
                                           const std::vector<RovaPreviewTrackParam>& tracks, IRovaLogger* logger,
                                           AudioOutputMaker makeOutput);
