#pragma once
// The hand-over point between the thread that feeds an encode job and the
// job's encode thread: frames are copied into a pool of 16 and queued, PCM
// bytes are appended to a queue of four seconds; the encode thread takes
// them out in its own order and gives frames back. Both sides poll in 1 ms
// steps. Every composite encoder makes one for its whole life.
// Threads: one feeding thread (the producer calls) and one encode thread
// (the consumer calls, ReleaseVideoFrame, SetErrorStatus).

#include "RovaAudio.h"
#include "RovaVideoFrame.h"
#include "TeskLogger.h"
#include "platform/win/Event.h"

// Flags of SetVideoFrame and SetAudioBuffer.
constexpr INT TESK_SOURCE_NO_WAIT = 1;     // TESK_E_WOULD_WAIT at once when there is no room
constexpr INT TESK_SOURCE_EXCHANGE = 2;    // SetVideoFrame: swap the frame's buffer instead of copying it
constexpr INT TESK_SOURCE_NO_TIMEOUT = 4;  // wait as long as it takes
// Flag of GetVideoFrame and GetAudioBuffer: TESK_E_WOULD_WAIT at once when nothing is queued.
constexpr INT TESK_SOURCE_NO_WAIT_FOR_DATA = 1;

struct ITeskSourceStream : IUnknown {
  // Resets, keeps the logger and makes the pool for the video format and the
  // audio buffers for the audio format (either may be null).
  [[nodiscard]] virtual HRESULT PrepareStream(ITeskLogger* logger, IRovaVideoInfo* video,
                                              IRovaAudioInfo* audio) noexcept = 0;
  // Copies the frame into a pool frame and queues it. The job's failure
  // (SetErrorStatus) is answered before each attempt; TESK_E_TIMEOUT after
  // three minutes without room unless TESK_SOURCE_NO_TIMEOUT.
  [[nodiscard]] virtual HRESULT SetVideoFrame(IRovaVideoFrame* frame, INT flags) noexcept = 0;
  // Appends PCM bytes; a block larger than the queue goes in in pieces.
  [[nodiscard]] virtual HRESULT SetAudioBuffer(const BYTE* data, UINT length, INT flags) noexcept = 0;
  // The oldest queued frame, with a reference; E_ABORT once nothing is
  // queued and stop is set.
  [[nodiscard]] virtual HRESULT GetVideoFrame(IRovaVideoFrame** out, INT flags, platform::Event* stop) noexcept = 0;
  // Gives a frame from GetVideoFrame back to the pool; E_FAIL for any other.
  [[nodiscard]] virtual HRESULT ReleaseVideoFrame(IRovaVideoFrame* frame) noexcept = 0;
  // Up to capacity queued bytes (S_FALSE for none); E_ABORT once nothing is
  // queued and stop is set.
  [[nodiscard]] virtual HRESULT GetAudioBuffer(BYTE* destination, UINT capacity, UINT* count, INT flags,
                                               platform::Event* stop) noexcept = 0;
  // Empties the pool and the queue and lets the buffers and the logger go.
  [[nodiscard]] virtual HRESULT ResetStream() noexcept = 0;
  virtual HRESULT SetErrorStatus(HRESULT status) noexcept = 0;
  virtual UINT GetQueuedFrameCount() noexcept = 0;

 protected:
  ~ITeskSourceStream() = default;
};
PLATFORM_INTERFACE_ID(ITeskSourceStream, "96670D37-ACC8-4D7A-8CB9-44F9AB949697");
