#pragma once
// The numbered-still composite: a video-only job whose writer is both its
// video encoder and its multiplexer.

#include <string>

#include "TeskEncEngine.h"
#include "TeskSourceStream.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerObject.h"

class CSequenceStillEncoder final : public platform::ServerObject<ITeskSequenceStillEncoder> {
 public:
  // Makes the source stream; the factory's initialisation step.
  [[nodiscard]] HRESULT Init();

  HRESULT SetLogger(ITeskLogger* logger) noexcept override;
  HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, const TeskStillEncodeParam* param) noexcept override;
  HRESULT SetContainerParam(const wchar_t* path, INT overwrite, const TeskStillContainerParam* param) noexcept override;
  // TESK_E_INVALID_PARAMETER, logged, before SetVideoEncodeParam and
  // SetContainerParam have succeeded.
  HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept override;

 private:
  std::wstring outputPath_;
  INT overwrite_ = 0;
  bool haveContainer_ = false;
  TeskStillEncodeParam still_{.StillCodec = 2, .JpegQuality = 85, .JpegSubSampling = 2};
  TeskStillContainerParam container_{.FileExt = L".png"};
  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<ITeskSourceStream> stream_;
  platform::ComPtr<ITeskVideoEncoder> writer_;
  CTeskLog log_;
};
