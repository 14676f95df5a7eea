#pragma once
// The multiplexer of the VP9-and-Opus output: WebM through the mkvmuxer-
// shaped writer of platform/codecsdk/WebmMuxer.h. One VP9 video track,
// the cues track, and one Opus track a channel pair (a last odd channel
// gets a mono track), each with its OpusHead, codec delay and 80 ms seek
// pre-roll. Video units arrive only through ITeskMultiplexer3.
// A frame the segment refuses, or a finalising that fails, sets the error
// status (TESK_E_DISK_FULL for a full disk, else TESK_E_MUXER_REFUSED),
// which every later push, GetMuxErrorStatus and Close answer; the file
// written so far is finished by Close, and a failed file gives way to the
// file it replaced.
// Threads: video from a back end's own thread and audio from the encode
// thread; every segment call, Open and Close run under one lock, the
// times are atomics.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "TeskEncEngine/output/OutputFileSeries.h"
#include "TeskEncEngine/output/OutputSeconds.h"
#include "TeskEncodeParam.h"
#include "TeskMultiplexer.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/WebmMuxer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CWebmMultiplexer final : public platform::ComObject<ITeskMultiplexer, ITeskMultiplexer3> {
 public:
  // Logs, starts the watchdog, settles the first output name and opens the
  // writer on it; TESK_E_INVALID_PARAMETER for an empty path, E_FAIL when
  // the file cannot be opened.
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskWebmContainerParam* container);

  explicit CWebmMultiplexer(ITeskLogger* logger);
  ~CWebmMultiplexer() override;

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskWebmContainerParam* container);

  // The video encoder is required and must be VP9; the audio encoder, when
  // given, Opus. E_UNEXPECTED while a file is open; after its Close the file
  // is written anew under the same name.
  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override;
  // Video comes through ITeskMultiplexer3: E_NOTIMPL.
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT SetVideoEsBuffer(INT index, INT64 presentationTime, INT64 decodeTime, INT pictureType, const BYTE* data,
                           UINT length) noexcept override;
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetMuxErrorStatus() noexcept override { return status_; }
  // The writer's position; 0 without a writer.
  INT64 GetCurrentOutputFileSize() noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

 private:
  [[nodiscard]] HRESULT OpenWriter();
  [[nodiscard]] HRESULT OpenLocked(ITeskVideoEncoder* video, ITeskAudioEncoder* audio);
  [[nodiscard]] HRESULT AddAudioTracks(ITeskAudioEncoder* audio);
  [[nodiscard]] HRESULT CloseLocked();
  // The status after a refused frame or finalising.
  [[nodiscard]] HRESULT Refused();
  void KeepFailure(HRESULT failure);

  const CTeskLog log_;
  std::shared_ptr<CCallStatusMonitor> monitor_;
  bool hasContainer_ = false;
  TeskWebmContainerParam container_{};
  OutputFileSeries files_;
  std::mutex lock_;
  std::unique_ptr<platform::webm::MkvWriter> writer_;
  std::unique_ptr<platform::webm::Segment> segment_;
  std::uint64_t videoTrack_ = 0;
  std::vector<std::uint64_t> audioTracks_;
  INT64 frameTicks_ = 0;
  platform::ComPtr<ITeskVideoEncoder> video_;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  OutputStreamTimes videoTimes_;
  OutputStreamTimes audioTimes_;
  std::atomic<HRESULT> status_{S_OK};
};
