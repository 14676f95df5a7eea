#pragma once
// The MP4 multiplexer of the H.264 (or MPEG-2 video) and AAC composite when
// its container settings name the multiplexer library: one library muxer a
// file, one video and one ADTS audio stream, access units handed over with
// 90 kHz times one second late, a full queue retried every millisecond for
// up to a minute. The library writes on its own thread; its failures reach
// the error status through the status callback.
// Only the first channel pair of the audio is written: the audio stream
// declares at most two channels and units of later pairs are dropped with
// S_FALSE (logged once a file).
// Threads: pushes from the back end's thread and the encode thread, queries
// and the status callback (the library's writer thread) at the same time;
// the times and the error status are atomics, the files and the size handle
// are under a lock.

#include <atomic>
#include <memory>
#include <mutex>

#include "TeskEncEngine/output/OutputFileSeries.h"
#include "TeskEncEngine/output/OutputSeconds.h"
#include "TeskEncEngine/stream/PollingClock.h"
#include "TeskEncodeParam.h"
#include "TeskMultiplexer.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/engines/ZemMuxerBinding.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CPaxMp4Multiplexer final : public platform::ComObject<ITeskMultiplexer> {
 public:
  // Logs, starts the watchdog, settles the first output name;
  // TESK_E_INVALID_PARAMETER for an empty path.
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskMp4ContainerParam* container);

  // Without api the library is bound on the first Open; without clock the system's.
  CPaxMp4Multiplexer(ITeskLogger* logger, const ZemMuxerApi* api = nullptr,
                     std::shared_ptr<PollingClock> clock = nullptr);
  ~CPaxMp4Multiplexer();

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskMp4ContainerParam* container);

  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override;
  HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetMuxErrorStatus() noexcept override;
  INT64 GetCurrentOutputFileSize() noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

  // The library's status callback; context is the multiplexer. Answers 1.
  static int ZemmuxCallback(void* context, std::int32_t status, std::uint64_t value);

 private:
  // Adds the streams to the library's file and starts it.
  [[nodiscard]] HRESULT StartStreams(ITeskVideoEncoder* video, ITeskAudioEncoder* audio);
  // Flushes and closes the library's file; it takes its name only when keep
  // and nothing failed.
  [[nodiscard]] HRESULT EndFile(bool keep);
  [[nodiscard]] HRESULT Push(bool video, INT64 time, const BYTE* data, UINT length);
  void CloseSizeHandle();

  const CTeskLog log_;
  const ZemMuxerApi* api_;
  const std::shared_ptr<PollingClock> clock_;
  std::shared_ptr<CCallStatusMonitor> monitor_;
  std::unique_ptr<TeskMp4ContainerParam> container_;
  std::mutex lock_;
  int sizeHandle_ = -1;
  bool sizeHandleFailed_ = false;
  OutputFileSeries files_;
  platform::ComPtr<ITeskVideoEncoder> video_;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  OutputStreamTimes videoTimes_;
  OutputStreamTimes audioTimes_;
  std::atomic<ZemMuxerHandle> handle_{nullptr};
  std::atomic<HRESULT> status_{S_OK};
  std::atomic<bool> droppedPairLogged_{false};
};
