#pragma once
// The software VP9 back end over libvpx: one VP9 encoder configured from a
// TeskVp9EncodeParam (VpxConfig.h), one owned input picture each frame is
// converted into, encoded synchronously with the good-quality deadline,
// every frame packet handed to the multiplexer with its key flag and the
// caller's 27 MHz time; a key frame every GopNum - 1 pictures (15 for 0),
// also at constant bitrate, where libvpx places none of its own. libvpx sees
// frame numbers as its times (one tick per frame, so its rate control
// holds); packets are mapped back to the caller's times. libvpx holds pictures for its look-ahead: early calls
// answer S_FALSE and Flush delivers the rest. Calls may come from several
// threads: they are serialised, and nothing is delivered once Close ran.

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include <vpx/vpx_encoder.h>

#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"
#include "TeskEncodeParam.h"
#include "TeskVideoEncoder.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"

class CVpxEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskVp9EncodeParam* record);

  CVpxEncoder(ITeskLogger* logger, IRovaVideoInfo* format);
  ~CVpxEncoder() override;

  [[nodiscard]] HRESULT Init(TeskVp9EncodeParam* record);

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_Vp9; }
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  INT GetBitrate() noexcept override;
  HRESULT Open() noexcept override;
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT reserved) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override;

 private:
  [[nodiscard]] HRESULT InitLocked(const TeskVp9EncodeParam& record);
  [[nodiscard]] HRESULT CloseLocked();
  [[nodiscard]] HRESULT CopyVideoFrameToSurface(IRovaVideoFrame* frame);
  // Encodes image (null drains) and delivers what libvpx gives out:
  // S_FALSE without a frame packet, else the last multiplexer answer.
  [[nodiscard]] HRESULT EncodeAndDeliver(const vpx_image_t* image, vpx_codec_pts_t index);
  void SetStatus(const wchar_t* text) const { watchdog_->SetStatus(text); }

  std::mutex lock_;
  CTeskLog log_;
  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  std::unique_ptr<TeskVp9EncodeParam> kept_;
  std::unique_ptr<vpx_codec_ctx_t> codec_;
  vpx_image_t* image_ = nullptr;
  UINT converterFourCC_ = 0;
  CVideoFrameConverter converter_;
  std::shared_ptr<CCallStatusMonitor> watchdog_;
  // Frame number and caller's time of the pictures libvpx still holds.
  std::deque<std::pair<vpx_codec_pts_t, INT64>> times_;
  vpx_codec_pts_t nextIndex_ = 0;
  // Pictures from one key frame to the next.
  vpx_codec_pts_t keyPeriod_ = 15;
};
