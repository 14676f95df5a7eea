#pragma once
// The Video for Windows back end of the AVI composite: one installed
// compressor (platform/mf/VideoCompression.h) chosen by the record's Codec
// (VfwCodecTable.h), each frame converted to YUY2 and compressed on the
// caller's thread, the picture handed straight to the multiplexer; nothing
// is held back, so Flush has nothing to do. The bitrate is measured from the
// last 10 compressed sizes. A frame in a FourCC the conversion does not take
// and a picture the compressor fails are refused, so no picture is lost or
// repeated without the job knowing.
// One thread at a time, but GetBitrate may be asked from another while
// frames are compressed.

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "RovaBuffer.h"
#include "RovaLogger.h"
#include "TeskEncEngine/vfw/VfwCodecTable.h"
#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"
#include "TeskEncodeParam.h"
#include "TeskMultiplexer.h"
#include "TeskVideoEncoder.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/mf/VideoCompression.h"

class CVfwEncoder final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                              TeskVfwEncodeParam* record);

  CVfwEncoder(ITeskLogger* logger, IRovaVideoInfo* format);
  ~CVfwEncoder() override;

  [[nodiscard]] HRESULT Init(const TeskVfwEncodeParam* record);

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  TeskCodecType GetCodecType() noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  INT GetBitrate() noexcept override;
  HRESULT Open() noexcept override;
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT reserved) noexcept override;
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override;
  HRESULT Reopen() noexcept override;

 private:
  // The compressor for the kept record and the source size, logging the
  // HQ fall-back or an unknown codec.
  VfwCodec ChooseCodec() const;
  [[nodiscard]] HRESULT OpenCompressor();
  // Ends and closes the compressor and drops the formats, buffers and
  // size history of the open state.
  void ReleaseOpenState();
  [[nodiscard]] HRESULT MakeFormats();
  [[nodiscard]] HRESULT CompressPicture(INT64 time);
  void NoteCompressedSize(INT64 bytes);
  platform::mf::BITMAPINFOHEADER* OutputFormat() {
    return reinterpret_cast<platform::mf::BITMAPINFOHEADER*>(outputFormatBytes_.data());
  }
  void SetStatus(const wchar_t* text) const { watchdog_->SetStatus(text); }

  CTeskLog log_;
  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<IRovaLogger> mediaLog_;
  std::shared_ptr<CCallStatusMonitor> watchdog_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  std::unique_ptr<TeskVfwEncodeParam> kept_;
  CVideoFrameConverter converter_;

  // While open.
  platform::mf::HIC compressor_ = nullptr;
  platform::mf::BITMAPINFOHEADER inputFormat_{};
  // As large as the compressor asks, a BITMAPINFOHEADER at its start.
  std::vector<BYTE> outputFormatBytes_;
  platform::ComPtr<IRovaBuffer> outputBuffer_;
  platform::ComPtr<IRovaVideoFrame> picture_;
  BYTE* pictureBytes_ = nullptr;
  INT picturePitch_ = 0;

  // The compressed sizes of the last pictures, oldest first.
  std::deque<INT64> sizes_;
  std::atomic<INT> bitrate_{0};
};
