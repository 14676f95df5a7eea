/*
 * Answers a multiplexer's questions about a stream while doing no encoding. Codec, format and
 * bitrate are fixed at construction, and Open, Flush, Close and Reopen succeed without changing
 * anything, so the getters give the same answers at any point and in any order of calls. No unit
 * ever reaches a multiplexer from here.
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
  FormatOnlyVideoEncoder(TeskCodecType codec, IRovaVideoInfo* format, INT bitrate = 0)
      : codec_(codec), format_(format), bitrate_(bitrate) {}
  // The multiplexer is not kept, as there is nothing to push to it.
  HRESULT SetMultiplexer(ITeskMultiplexer*) override { return S_OK; }
  TeskCodecType GetCodecType() override { return codec_; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) override {
    format_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() override { return bitrate_; }
  HRESULT Open() override { return S_OK; }
  // Succeeds without looking at the frame, so a null one is accepted as well.
  HRESULT SetVideoFrame(INT64, IRovaVideoFrame*, INT) override { return S_OK; }
  HRESULT Flush() override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT Reopen() override { return S_OK; }

 private:
  const TeskCodecType codec_;
  // Held for the encoder's lifetime, so GetVideoInfo can hand out the same object each time.
  const platform::ComPtr<IRovaVideoInfo> format_;
  const INT bitrate_;
};

// The audio counterpart, with the same rule: state is constant and input is dropped.
class FormatOnlyAudioEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  FormatOnlyAudioEncoder(TeskCodecType codec, IRovaAudioInfo* format, INT bitrate = 0)
      : codec_(codec), format_(format), bitrate_(bitrate) {}
  HRESULT SetMultiplexer(ITeskMultiplexer*) override { return S_OK; }
  TeskCodecType GetCodecType() override { return codec_; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) override {
    format_.CopyTo(out);
    return S_OK;
  }
  INT GetBitrate() override { return bitrate_; }
  HRESULT Open() override { return S_OK; }
  // Neither the pointer nor the length is read.
  HRESULT SetAudioBuffer(INT64, const BYTE*, UINT) override { return S_OK; }
  HRESULT Flush() override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT Reopen() override { return S_OK; }

 private:
  const TeskCodecType codec_;
  const platform::ComPtr<IRovaAudioInfo> format_;
  const INT bitrate_;
};
