#pragma once
// The multiplexer of the AVI outputs: stream headers from the video back
// end's format and codec type ('CDVC', 'CUVC', 'CLLC', 'MJPG', 'CHQX') and
// from the PCM audio format, one CAviFileWriter per output file, named and
// split like every output. Chunks are written in call order; the stamps
// play no part, AVI timing follows from the frame and sample rates.
// The error status keeps the first failure of the job: a push after it
// and Close answer it too.
// Threads: the pushes come from the encode thread; the queries may come
// from others, so the writer is used under a lock.

#include <memory>
#include <mutex>
#include <vector>

#include "TeskEncEngine/avi/CAviFileWriter.h"
#include "TeskEncEngine/output/OutputFileSeries.h"
#include "TeskEncodeParam.h"
#include "TeskMultiplexer.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CAviMultiplexer : public platform::ComObject<ITeskMultiplexer> {
 public:
  // Logs, settles the first output name; TESK_E_INVALID_PARAMETER for an
  // empty path, else PrepareOutputFile's failure, with nothing handed out.
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskWmvContainerParam* container);

  // riffPartLimit other than the writer's own only in tests.
  explicit CAviMultiplexer(ITeskLogger* logger, std::uint64_t riffPartLimit = CAviFileWriter::kRiffPartLimit);
  ~CAviMultiplexer();

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskWmvContainerParam* container);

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

 private:
  struct StreamHeaders {
    _avistreamheader videoHeader{};
    tagBITMAPINFOHEADER videoFormat{};
    std::vector<std::uint8_t> prmA;
    std::vector<std::uint8_t> ctsI;
  };

  [[nodiscard]] HRESULT BuildStreamHeaders(ITeskVideoEncoder* video, StreamHeaders& out) const;
  [[nodiscard]] HRESULT CloseLocked();
  HRESULT Keep(HRESULT result);

  const CTeskLog log_;
  const std::uint64_t riffPartLimit_;
  bool hasContainer_ = false;
  TeskWmvContainerParam container_{};
  OutputFileSeries files_;
  mutable std::mutex lock_;
  std::unique_ptr<CAviFileWriter> writer_;
  platform::ComPtr<ITeskVideoEncoder> video_;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  HRESULT status_ = S_OK;
};

// The same files for the Motion JPEG composite.
class CMJpegAviMultiplexer final : public CAviMultiplexer {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskWmvContainerParam* container);
  using CAviMultiplexer::CAviMultiplexer;
};
