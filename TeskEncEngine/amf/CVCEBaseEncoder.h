#pragma once
// The common base of the AMF back ends: ITeskVideoEncoder over one AMF
// encoder component (platform/hw/Amf.h) on a context over the host
// Direct3D 11 device. SetVideoFrame converts each frame into a host surface
// of its own and submits it; a retrieval thread of its own ("VceRetrieve")
// takes the coded pictures out of the component and hands them to the
// multiplexer. Flush drains the component and joins the thread. Waits on a
// full component, on the drain and on the end of the stream are bounded;
// an error of the thread is kept and answered by SetVideoFrame and Flush.
// The codec classes create and configure the component (CreateAmfEncoder).

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"
#include "TeskEncodeResult.h"
#include "TeskMultiplexer.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "common/media/CAMFFactoryHelper.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/hw/Amf.h"

class CVCEBaseEncoder : public platform::ComObject<ITeskVideoEncoder> {
 public:
  // How long a full component, a drain or the end of the stream is waited
  // for before the back end gives up (TESK_E_TIMEOUT).
  static constexpr unsigned int kWaitLimitMs = 60000;

  CVCEBaseEncoder(ITeskLogger* logger, IRovaVideoInfo* format);
  ~CVCEBaseEncoder() override;

  HRESULT SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT Open() noexcept override;
  HRESULT SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT reserved) noexcept override;
  HRESULT Flush() noexcept override try { return StopRetrieveBitStreamThread(); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  // The base's Close, then the codec class drops its kept record.
  HRESULT Close() noexcept override;

  // Tests shorten the waits.
  void SetWaitLimit(unsigned int limitMs) { waitLimitMs_ = limitMs; }

 protected:
  virtual void GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* rangeFull) = 0;
  virtual void ForgetSettings() = 0;

  // The colour fields the configuration reads, the same in both records.
  struct VceColourRecord {
    INT bConvertVideoRange;
    INT VideoRangeFull;
    INT bConvertColorDescription;
    INT ColorPrimaries;
    INT TransferCharacteristics;
    INT MatrixCoefficients;
  };
  // The source's range (0 or 1) and colour code points (-1 when none is
  // attached), replaced as the record asks.
  struct ColourInputs {
    INT fullRange;
    INT primaries;
    INT transfer;
    INT matrix;
  };

  [[nodiscard]] HRESULT BaseInit();
  // The component's property setters: true when it took the value.
  [[nodiscard]] bool Put(const wchar_t* name, std::int64_t value) const;
  [[nodiscard]] bool PutBool(const wchar_t* name, bool value) const;
  [[nodiscard]] bool PutPair(const wchar_t* name, platform::hw::AmfVariant::Type type, std::int64_t first,
                             std::int64_t second) const;
  // A capability as a 64-bit integer; 0 when it cannot be read.
  static std::int64_t ReadCap(platform::hw::AmfCaps* caps, const wchar_t* name);
  ColourInputs SourceColour(const VceColourRecord& record) const;
  // The colour profile of primaries and range; -1 for none.
  static INT ColourProfile(INT primaries, INT fullRange);
  [[nodiscard]] HRESULT StopRetrieveBitStreamThread();
  [[nodiscard]] HRESULT CloseBase();

  // The steps the codec classes share (CVCECodecSteps.cpp).
  // How a codec's component names its properties: the prefix of the
  // property names and the one inside the constant names of the log lines
  // (L"Hevc" and L"HEVC_" for HEVC, empty for H.264).
  struct PropertyNaming {
    const wchar_t* property;
    const wchar_t* constant;
  };
  // Makes the component in place of any earlier one and sets its usage to
  // transcoding.
  [[nodiscard]] HRESULT CreateComponent(const wchar_t* component, const PropertyNaming& naming);
  // Refuses a source larger than the component's input range (64 to 4096
  // when the capabilities cannot be read), notes whether interlaced input
  // is taken, then sets the frame size, aspect ratio and frame rate.
  [[nodiscard]] HRESULT SetFrameFormat(const PropertyNaming& naming);
  // Lowers target and peak to the component's maximum bitrate, the
  // capability maximumName; no limit when it cannot be read.
  void LimitBitrates(platform::hw::AmfCaps* caps, const wchar_t* maximumName, std::int64_t& target,
                     std::int64_t& peak) const;
  // Initialises the configured component for the source's size.
  [[nodiscard]] HRESULT InitComponent();

  CTeskLog log_;
  platform::ComPtr<IRovaVideoInfo> format_;
  std::unique_ptr<CAMFFactoryHelper> m_pAMFFactoryHelper;
  std::unique_ptr<platform::hw::AmfContext> m_pAmfContext;
  std::unique_ptr<platform::hw::AmfComponent> m_pAmfEncoder;
  platform::hw::AmfSurfaceFormat inputFormat_ = platform::hw::kAmfSurfaceNV12;
  INT interlaceSupported_ = 0;

 private:
  [[nodiscard]] HRESULT SubmitFrame(INT64 time, IRovaVideoFrame* frame);
  [[nodiscard]] bool CopyVideoFrameToSurface(IRovaVideoFrame* frame, platform::hw::AmfSurface& surface);
  void RetrieveBitStreamThread(platform::ComPtr<ITeskMultiplexer> multiplexer);
  void SetStatus(const wchar_t* text) const { watchdog_->SetStatus(text); }

  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  CVideoFrameConverter converter_;
  std::thread retrieval_;
  // The first error of the retrieval thread; S_OK while none.
  std::atomic<HRESULT> threadError_{S_OK};
  // Set once the drain was accepted: the thread waits for the end of the
  // stream no longer than the wait limit.
  std::atomic<bool> draining_{false};
  // Tells the thread to end without waiting for the end of the stream.
  std::atomic<bool> stop_{false};
  std::atomic<unsigned int> waitLimitMs_{kWaitLimitMs};
  std::shared_ptr<CCallStatusMonitor> watchdog_;
};
