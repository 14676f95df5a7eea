#pragma once

#include <optional>

#include "RovaTool/records/AspectRatio.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaVideoInfo final : public platform::ComObject<IRovaVideoInfo, IRovaVideoInfo2, IRovaVideoInfo3> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoInfo** out);

  HRESULT SetFourCC(UINT fourCC) noexcept override;
  HRESULT SetSize(UINT64 size) noexcept override;
  HRESULT SetDisplayAspectRatio(UINT64 ratio) noexcept override;
  HRESULT SetFrameRate(UINT64 rate) noexcept override;
  HRESULT SetFieldOrder(INT fieldOrder) noexcept override;
  HRESULT SetChromaFormat(INT chromaFormat) noexcept override;
  HRESULT SetBitDepth(INT bitDepth) noexcept override;
  HRESULT SetRangeInfo(IRovaVideoRangeInfo* range) noexcept override;
  HRESULT SetColorDescriptionInfo(IRovaVideoColorDescriptionInfo* description) noexcept override;
  UINT GetFourCC() noexcept override;
  UINT GetCanonicalFourCC() noexcept override;
  UINT64 GetSize() noexcept override;
  UINT64 GetDisplayAspectRatio() noexcept override;
  UINT64 GetPixelAspectRatio() noexcept override;
  UINT64 GetFrameRate() noexcept override;
  INT GetFieldOrder() noexcept override;
  INT GetStride() noexcept override;
  INT GetWidth() noexcept override;
  INT GetHeight() noexcept override;
  INT GetBitCount() noexcept override;
  INT GetChromaFormat() noexcept override;
  INT GetBitDepth() noexcept override;
  HRESULT GetRangeInfo(IRovaVideoRangeInfo** out) noexcept override;
  HRESULT GetColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out) noexcept override;
  INT GetFrameSize() noexcept override;
  INT IsEqual(IRovaVideoInfo* other) noexcept override;
  HRESULT Clone(IRovaVideoInfo** out) noexcept override;
  HRESULT CopyTo(IRovaVideoInfo* destination) noexcept override;

  HRESULT SetPixelAspectRatio(UINT64 ratio) noexcept override;

  HRESULT SetExactFrameRate(const RovaExactFrameRate* rate) noexcept override;
  HRESULT GetExactFrameRate(RovaExactFrameRate* rate) noexcept override;

 private:
  /* Must run after every change to size or display aspect ratio. */
  void DerivePixelAspectRatio();

  /* The code exactly as the caller gave it; stride and frame size are looked up from this one. */
  UINT fourCC_ = 0;
  /* Taken from the format table; 0 when the code is not listed there. */
  UINT canonicalFourCC_ = 0;
  /* Starting at 1 by 1 gives the ratio calculations a usable size before SetSize is called. */
  UINT width_ = 1;
  UINT height_ = 1;
  AspectRatio displayAspect_{1, 1};
  /* Derived from size and display ratio unless SetPixelAspectRatio was the last of these setters
     to run. */
  AspectRatio pixelAspect_{1, 1};
  UINT64 frameRate_ = RovaMakePair(1, 1);
  /* Empty until set, which GetExactFrameRate reports as a failure. It is kept apart from
     frameRate_, and neither updates the other. */
  std::optional<RovaExactFrameRate> exactFrameRate_;
  INT fieldOrder_ = -1;
  /* Has no setter of its own; SetFourCC fills it from the format table. */
  INT bitCount_ = 0;
  INT chromaFormat_ = -1;
  INT bitDepth_ = -1;
  /* This and the colour description are null while nothing is attached. */
  platform::ComPtr<IRovaVideoRangeInfo> range_;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colorDescription_;
};
