/*
 * Both classes answer the getters from values fixed at construction, while the control, frame and
 * buffer calls do nothing and return S_OK. The multiplexer given to SetMultiplexer is not kept, so
 * no unit ever reaches it from here. As no call changes any member, Open, Flush, Close and Reopen
 * may come in any order and any number of times.
 */
#pragma once
// Encoders that encode nothing: they give a multiplexer a codec, a format
// and a bitrate, for tests and benchmarks that push the units themselves.

#include "TeskAudioEncoder.h"
#include "TeskVideoEncoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FormatOnlyVideoEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  // The format is handed out by GetVideoInfo without being checked against the codec, so a test
  // may pair them freely. A bitrate left out is reported as 0.
  FormatOnlyVideoEncoder(TeskCodecType codec, IRovaVideoInfo* format, INT bitrate = 0)
      : codec_(codec), format_(format), bitrate_(bitrate) {}
  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_OK; }
  TeskCodecType GetCodecType() noexcept override { return codec_; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    format_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() noexcept override { return bitrate_; }
  HRESULT Open() noexcept override { return S_OK; }
  // Time, frame and flag are ignored, so even a null frame gives S_OK.
  HRESULT SetVideoFrame(INT64, IRovaVideoFrame*, INT) noexcept override { return S_OK; }
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Reopen() noexcept override { return S_OK; }

 private:
  const TeskCodecType codec_;
  const platform::ComPtr<IRovaVideoInfo> format_;
  const INT bitrate_;
};

class FormatOnlyAudioEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  FormatOnlyAudioEncoder(TeskCodecType codec, IRovaAudioInfo* format, INT bitrate = 0)
      : codec_(codec), format_(format), bitrate_(bitrate) {}
  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_OK; }
  TeskCodecType GetCodecType() noexcept override { return codec_; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override {
    format_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() noexcept override { return bitrate_; }
  HRESULT Open() noexcept override { return S_OK; }
  // Succeeds without reading the buffer, whatever its length.
  HRESULT SetAudioBuffer(INT64, const BYTE*, UINT) noexcept override { return S_OK; }
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Reopen() noexcept override { return S_OK; }

 private:
  const TeskCodecType codec_;
  const platform::ComPtr<IRovaAudioInfo> format_;
  const INT bitrate_;
};
