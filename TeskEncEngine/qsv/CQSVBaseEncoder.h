#pragma once
// The common base of the Quick Sync back ends: ITeskVideoEncoder over one
// oneVPL session, opened on the hardware or else on the software
// implementation (the soft implementation here), with system-memory input
// surfaces locked once for their life, the ring of output tasks
// (CQSVEncTaskPool.h) and the frame conversion of CVideoFrameConverter.h.
// The codec classes set the encoder parameters and run Init; the base opens
// the session, checks the implementations, allocates and encodes. No thread
// of its own: output reaches the multiplexer on the caller's thread, from
// SetVideoFrame (when all four tasks are in flight) and Flush. The watchdog
// shows the name of every call that may block.

#include <initializer_list>
#include <memory>
#include <vector>

#include "TeskEncEngine/qsv/CQSVEncTaskPool.h"
#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"
#include "TeskEncodeResult.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/hw/SystemFrameAllocator.h"
#include "platform/hw/Vpl.h"

class CQSVBaseEncoder : public platform::ComObject<ITeskVideoEncoder> {
 public:
  static constexpr mfxU32 kSurfaceWaitMs = 300000;

  CQSVBaseEncoder(ITeskLogger* logger, IRovaVideoInfo* format);
  ~CQSVBaseEncoder() override;

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT Open() noexcept override;
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT reserved) noexcept override;
  HRESULT Flush() noexcept override;
  // The base's Close, then the codec class drops its kept settings.
  HRESULT Close() noexcept override;

 protected:
  // Sample aspect ratio of the source's size and display ratio.
  virtual void GetAspectRatio(mfxU16 width, mfxU16 height, INT displayX, INT displayY, mfxU16* ratioW,
                              mfxU16* ratioH) = 0;
  // Writes the colour values and range the kept settings ask to convert to;
  // leaves the others untouched.
  virtual void GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* fullRange) = 0;
  // Drops the kept settings record.
  virtual void ForgetSettings() = 0;

  // Creates the converter (replacing an earlier one).
  [[nodiscard]] HRESULT InitBase();
  mfxStatus InitSession(INT encodeDevice, INT* resultGpu);
  // 0 with a match that fits, 1 without a match; TESK_E_QSV_SESSION or
  // TESK_E_IMAGE_SIZE.
  [[nodiscard]] HRESULT CheckImplementations(mfxU32 codecId, mfxU32 codecProfile);
  // Sets the feature's flag from a Query of the basic set changed for it.
  mfxStatus CheckFeature(platform::hw::VplEncode& encoder, mfxU32 codecId, mfxU16 profile, int feature);
  // The basic parameter set of the capability check.
  static mfxVideoParam BasicParameters(mfxU32 codecId, mfxU16 profile);
  void SetFrameInfo(mfxFrameInfo& info, mfxU32 codecId, mfxU16 codecProfile, INT bitDepth);
  // Fills the video signal buffer from the source and the record's fields.
  void SetVideoSignal(INT resultGpu, INT convertRange, INT rangeFull, INT convertColour, INT primaries, INT transfer,
                      INT matrix);
  mfxStatus PrepareBuffer(mfxVideoParam& parameters);

  // The steps the codec classes share (CQSVCodecSteps.cpp).
  // InitSession, any failure ending the preparation at once (H.264 tells
  // its failures apart itself).
  [[nodiscard]] HRESULT OpenSession(INT encodeDevice, INT* resultGpu);
  struct FeatureQuery {
    mfxU16 profile;
    int feature;
  };
  // The capability check: the basic set, then each feature's flag.
  [[nodiscard]] HRESULT CheckCodecCapability(const wchar_t* logText, mfxU32 codecId, mfxU16 basicProfile,
                                             std::initializer_list<FeatureQuery> features);
  // Fills IOPattern, GOP, target usage and the size check; false when the
  // source size cannot be described.
  [[nodiscard]] bool SetCommonParameters(mfxVideoParam& parameters, mfxU32 codecId, INT gopNum, INT encodeQuality);
  // Empties the extended buffers and appends the coding option buffer.
  void AppendCodingOption(INT rateControlMode);
  void LogVideoInfo(const wchar_t* formatName, bool withRate, INT bitrate, INT constantQp);
  // Hands the extended buffers over, checks the implementations and
  // allocates: S_OK or the step's failure code.
  [[nodiscard]] HRESULT FinishPreparation(mfxVideoParam& parameters);
  void SetStatus(const wchar_t* text) const;

  CTeskLog log_;
  platform::ComPtr<IRovaVideoInfo> format_;
  std::shared_ptr<platform::hw::VplSession> session_;
  std::unique_ptr<platform::hw::VplEncode> encoder_;
  INT bFrameSupported_ = 0;
  INT interlaceSupported_ = 0;
  INT tenBitSupported_ = 0;
  INT tenBit422Supported_ = 0;
  mfxExtCodingOption codingOption_{};
  mfxExtVideoSignalInfo videoSignal_{};
  std::vector<mfxExtBuffer*> extBuffers_;

 private:
  [[nodiscard]] HRESULT CloseBase();
  mfxStatus CreateAllocator();
  mfxStatus AllocFrames(mfxVideoParam& parameters);
  mfxStatus GetFreeTask(CQSVEncTask** task);
  mfxFrameSurface1* GetFreeSurface();
  mfxStatus CopyVideoFrameToSurfaceImpl(IRovaVideoFrame* frame, mfxFrameSurface1& surface);
  mfxStatus EncodeFrame(mfxFrameSurface1* surface, CQSVEncTask& task);
  mfxStatus ExtendBitstream(CQSVEncTask& task);

  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  std::unique_ptr<platform::hw::SystemFrameAllocator> allocator_;
  mfxFrameAllocResponse response_{};
  std::vector<std::shared_ptr<mfxFrameSurface1>> surfaces_;
  std::unique_ptr<CQSVEncTaskPool> taskPool_;
  const mfxU16 asyncDepth_ = 4;
  CVideoFrameConverter converter_;
  std::shared_ptr<CCallStatusMonitor> watchdog_;
};
