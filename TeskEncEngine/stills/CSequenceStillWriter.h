#pragma once
// The numbered-still writer: the video encoder and at the same time the
// multiplexer of a still job. Each frame becomes one still file through the
// media tool library's image encoder, which writes a temporary file and
// renames it only when complete, so a failed still leaves no file. Without
// the overwrite flag a target that exists already fails the still with
// TESK_E_CREATE_FILE instead of being replaced; the first target is checked
// when the writer is made, so such a job fails before anything is written.
// A job has no splits.
// Threads: the encode thread calls the encoder face; the multiplexer
// queries come from the feeding thread after the run.

#include <memory>
#include <mutex>
#include <string>

#include "RovaImageEncoder.h"
#include "TeskEncEngine/stills/StillNaming.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "TeskMultiplexer.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CSequenceStillWriter final : public platform::ComObject<ITeskVideoEncoder, ITeskMultiplexer> {
 public:
  // E_INVALIDARG for a still codec without an image type (3, 5, any value
  // outside the table); TESK_E_CREATE_FILE for an existing first target
  // without overwrite.
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              const TeskStillEncodeParam* still, const wchar_t* path, INT overwrite,
                                              const TeskStillContainerParam* container);
  CSequenceStillWriter(ITeskLogger* logger, IRovaVideoInfo* format, INT overwrite);

  // ITeskVideoEncoder
  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_OK; }
  TeskCodecType GetCodecType() noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return 0; }
  HRESULT Open() noexcept override;
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT flags) noexcept override;
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override { return S_FALSE; }

  // ITeskMultiplexer
  HRESULT Open(ITeskVideoEncoder*, ITeskAudioEncoder*) noexcept override { return E_NOTIMPL; }
  HRESULT SetVideoEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT SetAudioEsBuffer(INT, INT64, const BYTE*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT ResetForSplit() noexcept override { return S_FALSE; }
  // Each still is whole once written; the run's stills stay.
  HRESULT Abandon() noexcept override { return Close(); }
  HRESULT GetMuxErrorStatus() noexcept override { return S_OK; }
  INT64 GetCurrentOutputFileSize() noexcept override { return 0; }
  UINT GetCurrentOutputDurationSec() noexcept override { return 0; }
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

 private:
  [[nodiscard]] HRESULT Init(const TeskStillEncodeParam* still, const wchar_t* path,
                             const TeskStillContainerParam* container);
  // The parameters of the image type, with their log line; null for none.
  const RovaImageEncodeParam* ImageParameters(RovaImageEncodeParam& storage) const;

  TeskStillEncodeParam still_;
  TeskStillContainerParam container_;
  platform::ComPtr<IRovaVideoInfo> format_;
  INT overwrite_;
  INT imageType_ = -1;
  platform::ComPtr<IRovaImageEncoder> imageEncoder_;
  int counter_ = 0;
  StillNaming naming_;
  // The current and the last result path, read from the feeding thread.
  std::mutex pathsLock_;
  std::wstring currentPath_;
  std::wstring resultPath_;
  bool anyWritten_ = false;
  CTeskLog log_;
  platform::ComPtr<IRovaLogger> imageLogger_;
  std::shared_ptr<CCallStatusMonitor> monitor_;
};
