#pragma once
// The multiplexer of the PCM-to-WAVE output: the PCM blocks of stream 0
// go to the file in gathered pieces of up to 256 KiB, behind 44 bytes that stay zero until Close
// writes the header over them. Sizes are counted in 64 bits; a block that
// would take the data past what a WAVE header can state is refused with
// TESK_E_WRITE_FILE and leaves the file as it was, so the caller may split.
// The error status keeps the first write failure of the job: a push after
// it and Close answer it too; the file keeps a valid header over the data
// that reached it, which may be less than the blocks accepted before.
// Threads: pushes come from the encode thread, queries from others; the
// file is used under a lock.

#include <cstdint>
#include <mutex>
#include <vector>

#include "TeskEncEngine/output/OutputFileSeries.h"
#include "TeskEncEngine/wave/WaveHeader.h"
#include "TeskEncodeParam.h"
#include "TeskMultiplexer.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CWaveMultiplexer final : public platform::ComObject<ITeskMultiplexer> {
 public:
  // Logs, settles the first output name; TESK_E_INVALID_PARAMETER for an
  // empty path, else PrepareOutputFile's failure, with nothing handed out.
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskWaveContainerParam* container);

  // maxDataBytes other than the header's own only in tests.
  explicit CWaveMultiplexer(ITeskLogger* logger, std::uint64_t maxDataBytes = wave::kMaxDataBytes);
  ~CWaveMultiplexer();

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskWaveContainerParam* container);

  // The video encoder is not looked at; the audio encoder gives the format.
  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override;
  // Accepts and drops every unit: a WAVE file has no video.
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return S_OK; }
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetMuxErrorStatus() noexcept override;
  // The data bytes of the current file and its header.
  INT64 GetCurrentOutputFileSize() noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

 private:
  [[nodiscard]] HRESULT CloseLocked();
  [[nodiscard]] HRESULT Write(const BYTE* data, std::size_t length);
  [[nodiscard]] HRESULT WritePending();
  [[nodiscard]] HRESULT WriteHeaderAndClose();
  HRESULT Keep(HRESULT result);

  const CTeskLog log_;
  const std::uint64_t maxDataBytes_;
  bool hasContainer_ = false;
  TeskWaveContainerParam container_{};
  OutputFileSeries files_;
  mutable std::mutex lock_;
  int fd_ = -1;
  // Blocks not yet in the file, which holds writtenBytes_ behind the header.
  std::vector<BYTE> pending_;
  std::uint64_t writtenBytes_ = 0;
  // Bytes accepted: those written and those pending.
  std::uint64_t dataBytes_ = 0;
  std::uint64_t sampleFrames_ = 0;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  platform::ComPtr<IRovaAudioInfo> format_;
  HRESULT status_ = S_OK;
};
