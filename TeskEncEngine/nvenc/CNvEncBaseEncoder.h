#pragma once
// The common base of the NVENC back ends: ITeskVideoEncoder over one NVENC
// session (platform/hw/NvEncoder.h) on the host Direct3D 11 device, with a
// pool of 16 staging pictures (NvEncPicturePool.h) and an encode thread of
// its own ("NvEncEncode") that submits the queued pictures and hands every
// packet to the multiplexer. SetVideoFrame converts a frame into a free
// picture on the caller's thread; Flush lets the thread encode every queued
// picture, drain the encoder and end, and answers the first error the
// thread met. The codec classes build the session from their record
// (CreateNvEncoder). The watchdog shows the name of every call that may
// block.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TeskEncEngine/nvenc/NvEncPicturePool.h"
#include "TeskEncEngine/nvenc/NvEncSettingsTables.h"
#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"
#include "TeskEncodeParam.h"
#include "TeskEncodeResult.h"
#include "TeskMultiplexer.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/hw/NvEncoder.h"

// The fields of an H.264, HEVC or AV1 record that the NVENC back ends read;
// Profile may be changed by the HEVC capability fallback.
struct NvEncRecord {
  INT RateControlMode;
  INT Bitrate;
  INT MaxBitrate;
  INT Profile;
  INT Level;
  INT EncodeDevice;
  INT EncodeQuality;
  INT bUseCavlc;
  INT GopNum;
  INT bConvertVideoRange;
  INT VideoRangeFull;
  INT bConvertColorDescription;
  INT ColorPrimaries;
  INT TransferCharacteristics;
  INT MatrixCoefficients;
  INT ConstantQP;
  INT BitDepth;
  INT SliceNum;
};
NvEncRecord NvEncRecordOf(const TeskAvcEncodeParam& record);
NvEncRecord NvEncRecordOf(const TeskVideoEncodeParam& record);

class CNvEncBaseEncoder : public platform::ComObject<ITeskVideoEncoder> {
 public:
  static constexpr int kPictureCount = 16;
  static constexpr unsigned int kFreePictureWarnMs = 60000;
  // A device that keeps every picture this long has failed.
  static constexpr unsigned int kFreePictureLimitMs = 300000;

  CNvEncBaseEncoder(ITeskLogger* logger, IRovaVideoInfo* format);
  ~CNvEncBaseEncoder() override;

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT Open() noexcept override;
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT reserved) noexcept override;
  HRESULT Flush() noexcept override;
  // The base's Close, then the codec class drops its kept record.
  HRESULT Close() noexcept override;

  // How long SetVideoFrame waits for a free picture (tests shorten it).
  void SetFreePictureLimit(unsigned int limitMs) { freePictureLimitMs_ = limitMs; }

 protected:
  // Writes the colour values and range the kept record asks to convert to;
  // S_OK when it wrote anything, else S_FALSE.
  [[nodiscard]] virtual HRESULT GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix,
                                                            INT* rangeFull) = 0;
  virtual void ForgetSettings() = 0;

  [[nodiscard]] HRESULT BaseInit();
  HRESULT BaseInitD3D11();
  // Creates the session and the encoder from record (Profile may change).
  [[nodiscard]] HRESULT CreateNvEncoder(NvEncCodec codec, NvEncRecord& record);
  [[nodiscard]] HRESULT CloseBase();

  CTeskLog log_;
  std::uint32_t bufferFormat_ = platform::hw::kNvEncBufferNv12;

 private:
  void NewHelper(INT darWidth, INT darHeight, INT rateNum, INT rateDen);
  void ConfigureEncoder(NvEncCodec codec, NvEncRecord& record, NV_ENC_INITIALIZE_PARAMS& parameters);
  void ConfigureColour(NvEncCodec codec, const NvEncRecord& record, NV_ENC_CONFIG& config);
  [[nodiscard]] HRESULT SetVideoFrameImpl(INT64 time, IRovaVideoFrame* frame);
  [[nodiscard]] bool ConvertInto(IRovaVideoFrame* frame, const D3D11_MAPPED_SUBRESOURCE& mapped);
  // Takes the device lock within the free-picture limit, trying every 1 ms.
  [[nodiscard]] bool LockDevice(std::unique_lock<std::mutex>& hold) const;
  [[nodiscard]] HRESULT DeviceTimedOut();
  void EncodeThreadProc(platform::ComPtr<ITeskMultiplexer> multiplexer);
  [[nodiscard]] HRESULT EncodePicture(ENC_PICTURE& picture, ITeskMultiplexer* multiplexer);
  [[nodiscard]] HRESULT DrainEncoder(ITeskMultiplexer* multiplexer);
  [[nodiscard]] HRESULT Deliver(const std::vector<platform::hw::NvEncPacket>& packets, ITeskMultiplexer* multiplexer);
  void StopEncodeThread();
  void SetStatus(const wchar_t* text) const;

  platform::ComPtr<IRovaVideoInfo> format_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  platform::ComPtr<ID3D11Device> device_;
  platform::ComPtr<ID3D11DeviceContext> context_;
  std::unique_ptr<platform::hw::NvEncoderD3D11> nvEncoder_;
  INT tenBitSupported_ = 0;
  INT fieldSupported_ = 0;
  INT yuv422Supported_ = 0;
  CVideoFrameConverter converter_;
  NvEncPicturePool pool_;
  // A stalled session holds it: SetVideoFrame waits no longer than for a
  // free picture (LockDevice).
  std::mutex deviceLock_;
  std::atomic<HRESULT> encodeStatus_{S_OK};
  std::thread encodeThread_;
  unsigned int freePictureLimitMs_ = kFreePictureLimitMs;
  std::shared_ptr<CCallStatusMonitor> watchdog_;
};
