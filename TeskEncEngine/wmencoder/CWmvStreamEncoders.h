#pragma once
// The two stream encoders of the Windows Media output. Each adds its
// stream to the writer's profile when made, describes its uncompressed
// input when writing starts, and writes pictures or PCM into the writer
// as input samples; the writer encodes. Their public SetVideoFrame and
// SetAudioBuffer run as commands on the encoder's command thread, like
// every other call into the writer.
// Threads: Configure, SetInputProps, ResetWriter and Write* run on the
// command thread only.

#include <memory>

#include "TeskAudioEncoder.h"
#include "TeskEncEngine/wmencoder/CWmvCommandInvoker.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "TeskVideoEncoder.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/wmf/WmWriter.h"

struct WmvWriterSet {
  std::shared_ptr<platform::wmf::WmWriter> writer;
  std::shared_ptr<platform::wmf::WmProfile> profile;
};

// Called on the command thread after a unit was written, with its time.
struct WmvUnitWritten {
  virtual void VideoWritten(INT64 time) = 0;
  virtual void AudioWritten(INT64 time) = 0;

 protected:
  ~WmvUnitWritten() = default;
};

class CWmvVideoEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  // Adds the video stream to the profile; TESK_E_WM_VIDEO_CODEC without a
  // video format, TESK_E_LIBRARY_NOT_FOUND without a colour converter,
  // the profile's failure as it is.
  [[nodiscard]] static HRESULT CreateInstance(platform::ComPtr<CWmvVideoEncoder>& out, ITeskLogger* logger,
                                              CWmvCommandInvoker* invoker, WmvUnitWritten* written,
                                              const WmvWriterSet& writer, IRovaVideoInfo* format,
                                              const TeskWmvEncodeParam& param);
  CWmvVideoEncoder(ITeskLogger* logger, CWmvCommandInvoker* invoker, WmvUnitWritten* written, IRovaVideoInfo* format);
  ~CWmvVideoEncoder();

  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_FALSE; }
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_WindowsMediaVideo; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return param_.Bitrate; }
  HRESULT Open() noexcept override { return S_OK; }
  // Writes the picture on the command thread; TESK_E_FRAME_NOT_SUBMITTED
  // when it cannot be written.
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT flags) noexcept override;
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Reopen() noexcept override { return S_OK; }

  [[nodiscard]] HRESULT SetInputProps(DWORD input, platform::wmf::WmWriter& writer);
  // At a split: the stream again, in the new profile.
  [[nodiscard]] HRESULT ResetWriter(const WmvWriterSet& writer);
  [[nodiscard]] HRESULT WriteFrame(INT64 time, IRovaVideoFrame* frame);

 private:
  [[nodiscard]] HRESULT Configure(const TeskWmvEncodeParam& param);
  // A system-memory frame through its buffer and pitch, a Direct3D 11
  // texture frame mapped through its device's immediate context.
  [[nodiscard]] HRESULT CopyPicture(IRovaVideoFrame* frame, BYTE* destination);
  [[nodiscard]] HRESULT CopyTexture(IRovaVideoFrame* frame, BYTE* destination);
  bool CarriesContentType() const;

  const CTeskLog log_;
  CWmvCommandInvoker* const invoker_;
  WmvUnitWritten* const written_;
  const platform::ComPtr<IRovaVideoInfo> format_;
  WmvWriterSet writer_;
  TeskWmvEncodeParam param_{};
  INT fieldOrder_ = 2;
  BYTE aspect_[2] = {1, 1};
  platform::wmf::VIDEOINFOHEADER input_{};
  DWORD inputNumber_ = 0;
  platform::codecsdk::UccHandle converter_ = nullptr;
};

class CWmvAudioEncoder final : public platform::ComObject<ITeskAudioEncoder> {
 public:
  // Adds the audio stream to the profile; TESK_E_WM_AUDIO_CODEC when no
  // format of the source's rate, channels and bits is offered.
  [[nodiscard]] static HRESULT CreateInstance(platform::ComPtr<CWmvAudioEncoder>& out, ITeskLogger* logger,
                                              CWmvCommandInvoker* invoker, WmvUnitWritten* written,
                                              const WmvWriterSet& writer, IRovaAudioInfo* format,
                                              const TeskWmaEncodeParam& param);
  CWmvAudioEncoder(ITeskLogger* logger, CWmvCommandInvoker* invoker, WmvUnitWritten* written, IRovaAudioInfo* format);

  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_FALSE; }
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_WindowsMediaAudio; }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  INT GetBitrate() noexcept override { return 0; }
  HRESULT Open() noexcept override;
  // Writes the block on the command thread; TESK_E_AUDIO_ENCODE when it
  // cannot be written.
  HRESULT SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT Reopen() noexcept override { return S_OK; }

  [[nodiscard]] HRESULT SetInputProps(DWORD input, platform::wmf::WmWriter& writer);
  [[nodiscard]] HRESULT ResetWriter(const WmvWriterSet& writer);
  [[nodiscard]] HRESULT WriteBuffer(INT64 time, const BYTE* data, UINT length);

 private:
  [[nodiscard]] HRESULT Configure(const TeskWmaEncodeParam& param);

  const CTeskLog log_;
  CWmvCommandInvoker* const invoker_;
  WmvUnitWritten* const written_;
  const platform::ComPtr<IRovaAudioInfo> format_;
  WmvWriterSet writer_;
  TeskWmaEncodeParam param_{};
  platform::wmf::WAVEFORMATEX input_{};
  DWORD inputNumber_ = 0;
};
