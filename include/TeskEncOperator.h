#pragma once
// The running half of one encode job: one encode thread per run takes frames
// and PCM from the job's source stream, stamps them on one 27 MHz clock from
// the start of the run, hands them to the video and audio encoders in turn
// (a frame whenever its time is not later than the audio delivered, else at
// most 100 ms of audio), watches the multiplexer and the free space, and
// finishes the file at the end. The names are spelt "Opeartor" as callers
// know them.
// Threads: the feeding thread calls every method; Stop, Abort and
// ResetForSplit wait for the encode thread.

#include "RovaVideoFrame.h"
#include "TeskMultiplexer.h"

struct ITeskEncOpeartor : IUnknown {
  [[nodiscard]] virtual HRESULT StartEncode() noexcept = 0;
  // S_FALSE without a video encoder; the run's failure once it has one.
  [[nodiscard]] virtual HRESULT SetVideoFrame(IRovaVideoFrame* frame, INT flags) noexcept = 0;
  // S_FALSE without an audio encoder; the run's failure once it has one.
  [[nodiscard]] virtual HRESULT SetAudioBuffer(const BYTE* data, UINT length, INT flags) noexcept = 0;
  // Ends the input: what is queued is encoded, then the file is finished.
  // The run's failure, else the result of finishing the file.
  [[nodiscard]] virtual HRESULT StopEncode() noexcept = 0;
  // Finishes the current file and goes on in the next one; times start at 0 again.
  [[nodiscard]] virtual HRESULT ResetForSplit() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept = 0;
  // The multiplexer's bytes plus an estimate for the frames still queued.
  virtual INT64 GetCurrentOutputFileSize() noexcept = 0;
  virtual INT64 GetResultOutputFileCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept = 0;

 protected:
  ~ITeskEncOpeartor() = default;
};
PLATFORM_INTERFACE_ID(ITeskEncOpeartor, "9A752684-B595-46F9-8E94-7E2A956DC16A");

struct ITeskEncOpeartor2 : IUnknown {
  virtual UINT GetCurrentOutputDurationSec() noexcept = 0;

 protected:
  ~ITeskEncOpeartor2() = default;
};
PLATFORM_INTERFACE_ID(ITeskEncOpeartor2, "2997801D-7930-41D9-A0BB-CA726848081D");

struct ITeskEncOpeartor3 : IUnknown {
  // Bytes the given number of video frames adds to the output at the video bitrate.
  virtual INT64 EstimateOutputBytes(INT frames) noexcept = 0;

 protected:
  ~ITeskEncOpeartor3() = default;
};
PLATFORM_INTERFACE_ID(ITeskEncOpeartor3, "29342F0D-A6F9-464B-BD0C-D1B0F7054B15");

struct ITeskEncOpeartor4 : IUnknown {
  // Ends the run without encoding what is queued; the file is abandoned
  // (ITeskMultiplexer::Abandon), so nothing of it keeps the output's name.
  [[nodiscard]] virtual HRESULT AbortEncode() noexcept = 0;

 protected:
  ~ITeskEncOpeartor4() = default;
};
PLATFORM_INTERFACE_ID(ITeskEncOpeartor4, "FDA48DA8-F4AD-4224-AA63-248C0F1A0521");

struct ITeskEncOpeartor5 : IUnknown {
  // StopEncode, reporting the finishing of the file through callback.
  [[nodiscard]] virtual HRESULT StopEncodeWithProgress(TeskCloseProgressCallback callback, void* context) noexcept = 0;

 protected:
  ~ITeskEncOpeartor5() = default;
};
PLATFORM_INTERFACE_ID(ITeskEncOpeartor5, "5B2B8355-8F20-4E03-872D-564C3EB516B4");
