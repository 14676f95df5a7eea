#pragma once
// The container writer of one encode job. Every encoded access unit reaches
// the output through SetVideoEsBuffer or SetAudioEsBuffer: one unit a call,
// with the 27 MHz presentation time of its start; the data is valid only
// during the call. Video uses stream index 0, audio the index of its channel
// pair. The multiplexer writes a sequence of files: the one named by the
// caller, then one numbered file per ResetForSplit.
// Threads: video units may arrive on a back end's own thread while audio
// arrives on the encode thread, and the queries come from other threads;
// Open, Close and ResetForSplit are called while nothing is pushed.

#include "TeskAudioEncoder.h"
#include "TeskVideoEncoder.h"

struct ITeskMultiplexer : IUnknown {
  // Creates the current file's writer and one stream per given encoder
  // (either may be null) and keeps both for ResetForSplit.
  // TESK_E_INVALID_PARAMETER without container settings.
  [[nodiscard]] virtual HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept = 0;
  // S_FALSE, the unit dropped, for an index other than 0.
  [[nodiscard]] virtual HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept = 0;
  // Finishes the current file, which stays in the result list; S_OK when already closed.
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  // Close, settle the next file's name, Open with the kept encoders.
  [[nodiscard]] virtual HRESULT ResetForSplit() noexcept = 0;
  // The sticky failure of the writer, S_OK while all is well.
  [[nodiscard]] virtual HRESULT GetMuxErrorStatus() noexcept = 0;
  // Bytes of the current file so far, buffered bytes included; 0 when unknown.
  virtual INT64 GetCurrentOutputFileSize() noexcept = 0;
  // Whole seconds of the current file: the longer of video and audio.
  virtual UINT GetCurrentOutputDurationSec() noexcept = 0;
  // The multiplexer's own copy, valid until the next ResetForSplit or the end.
  [[nodiscard]] virtual HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept = 0;
  // Files opened since creation, the current one included.
  virtual INT64 GetResultOutputFileCount() noexcept = 0;
  // E_INVALIDARG for an index below 0 or not below the count.
  [[nodiscard]] virtual HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept = 0;
  // Ends the current file without finishing it, for a run that failed or
  // was stopped: what was written is removed and an old file of its name
  // stays. S_OK, also when no file is open. A multiplexer let go while a
  // file is open abandons it.
  [[nodiscard]] virtual HRESULT Abandon() noexcept = 0;

 protected:
  ~ITeskMultiplexer() = default;
};
PLATFORM_INTERFACE_ID(ITeskMultiplexer, "B6DFC2C8-2674-40B7-A576-F1641D4F8827");

// MPEG-2 transport stream only.
struct ITeskMultiplexer2 : IUnknown {
  // Current file size divided by the video bytes accepted since Open; 1.0
  // before the first video byte.
  virtual double GetOutputSizeRatio() noexcept = 0;

 protected:
  ~ITeskMultiplexer2() = default;
};
PLATFORM_INTERFACE_ID(ITeskMultiplexer2, "379D3214-E5B0-4630-9C14-4AA05DFB3478");

// Picture kinds of ITeskMultiplexer3::SetVideoEsBuffer; 3 and 4 are key frames.
enum TeskPictureType : INT {
  TeskPicture_Unknown = 0,
  TeskPicture_Predicted = 1,
  TeskPicture_Bidirectional = 2,
  TeskPicture_Intra = 3,
  TeskPicture_Idr = 4,
};

// The video call with decode time and picture kind; back ends use it in
// place of ITeskMultiplexer's when the multiplexer answers it.
struct ITeskMultiplexer3 : IUnknown {
  [[nodiscard]] virtual HRESULT SetVideoEsBuffer(INT index, INT64 presentationTime, INT64 decodeTime, INT pictureType,
                                                 const BYTE* data, UINT length) noexcept = 0;

 protected:
  ~ITeskMultiplexer3() = default;
};
PLATFORM_INTERFACE_ID(ITeskMultiplexer3, "39DEE651-E4BF-497D-9A7A-C6B8A053381A");

// Called while a file is finished as (1, progress in tenths of a percent
// 0..1000, 0, context); its answer is not looked at.
using TeskCloseProgressCallback = INT (*)(INT kind, INT progress, INT reserved, void* context);

// Codec-SDK MP4 only: a close that can abandon a pending fast-start rewrite.
struct ITeskMultiplexer4 : IUnknown {
  // Like Close; a non-zero abort skips the fast-start rewrite. The callback may be null.
  [[nodiscard]] virtual HRESULT CloseWithProgress(INT abort, TeskCloseProgressCallback callback,
                                                  void* context) noexcept = 0;
  // The work folder of the fast-start rewrite and S_OK, or null and S_FALSE.
  [[nodiscard]] virtual HRESULT GetWorkFolderPath(const wchar_t** path) noexcept = 0;

 protected:
  ~ITeskMultiplexer4() = default;
};
PLATFORM_INTERFACE_ID(ITeskMultiplexer4, "F8061326-7F2F-46F0-B5E9-BE5B1AA3BEBD");
