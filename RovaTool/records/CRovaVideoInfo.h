#pragma once

#include <optional>

#include "RovaTool/records/AspectRatio.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CRovaVideoInfo final : public platform::ComObject<IRovaVideoInfo, IRovaVideoInfo2, IRovaVideoInfo3> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaVideoInfo** out);

  HRESULT SetFourCC(UINT fourCC) override;
  HRESULT SetSize(UINT64 size) override;
  HRESULT SetDisplayAspectRatio(UINT64 ratio) override;
  HRESULT SetFrameRate(UINT64 rate) override;
  HRESULT SetFieldOrder(INT fieldOrder) override;
  HRESULT SetChromaFormat(INT chromaFormat) override;
  HRESULT SetBitDepth(INT bitDepth) override;
  HRESULT SetRangeInfo(IRovaVideoRangeInfo* range) override;
  HRESULT SetColorDescriptionInfo(IRovaVideoColorDescriptionInfo* description) override;
  UINT GetFourCC() override;
  UINT GetCanonicalFourCC() override;
  UINT64 GetSize() override;
  UINT64 GetDisplayAspectRatio() override;
  UINT64 GetPixelAspectRatio() override;
  UINT64 GetFrameRate() override;
  INT GetFieldOrder() override;
  INT GetStride() override;
  INT GetWidth() override;
  INT GetHeight() override;
  INT GetBitCount() override;
  INT GetChromaFormat() override;
  INT GetBitDepth() override;
  HRESULT GetRangeInfo(IRovaVideoRangeInfo** out) override;
  HRESULT GetColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out) override;
  INT GetFrameSize() override;
  INT IsEqual(IRovaVideoInfo* other) override;
  HRESULT Clone(IRovaVideoInfo** out) override;
  HRESULT CopyTo(IRovaVideoInfo* destination) override;

  HRESULT SetPixelAspectRatio(UINT64 ratio) override;

  HRESULT SetExactFrameRate(const RovaExactFrameRate* rate) override;
  HRESULT GetExactFrameRate(RovaExactFrameRate* rate) override;

 private:
  void DerivePixelAspectRatio();

  UINT fourCC_ = 0;
  UINT canonicalFourCC_ = 0;
  UINT width_ = 1;
  UINT height_ = 1;
  AspectRatio displayAspect_{1, 1};
  AspectRatio pixelAspect_{1, 1};
  UINT64 frameRate_ = RovaMakePair(1, 1);
  std::optional<RovaExactFrameRate> exactFrameRate_;
  INT fieldOrder_ = -1;
  INT bitCount_ = 0;
  INT chromaFormat_ = -1;
  INT bitDepth_ = -1;
  platform::ComPtr<IRovaVideoRangeInfo> range_;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colorDescription_;
};
