#include "RovaTool/records/CRovaVideoInfo.h"

#include "RovaTool/records/CloneRecord.h"
#include "RovaTool/records/VideoFormatTable.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

UINT64 Pack(AspectRatio ratio) noexcept { return RovaMakePair(ratio.numerator, ratio.denominator); }

AspectRatio Unpack(UINT64 pair) { return {static_cast<UINT>(pair), static_cast<UINT>(pair >> 32)}; }

// Shared by both getters of attached records. A record that was never attached gives
// E_NOINTERFACE, and out is then left unwritten.
template <typename Interface>
HRESULT HandOut(const platform::ComPtr<Interface>& record, Interface** out) {
  if (!out) return E_POINTER;
  if (!record) return E_NOINTERFACE;
  record.CopyTo(out);
  return S_OK;
}

}  // namespace

HRESULT CRovaVideoInfo::Create(IRovaVideoInfo** out) {
  return platform::CreateComObject<CRovaVideoInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoInfo::SetFourCC(UINT fourCC) noexcept {
  fourCC_ = fourCC;
  const VideoFormatTraits* traits = FindVideoFormat(fourCC);
  if (!traits) {
    canonicalFourCC_ = 0;
    return E_FAIL;
  }
  canonicalFourCC_ = traits->canonicalFourCC;
  bitCount_ = traits->bitCount;
  return S_OK;
}

HRESULT CRovaVideoInfo::SetSize(UINT64 size) noexcept try {
  width_ = static_cast<UINT>(size);
  height_ = static_cast<UINT>(size >> 32);
  DerivePixelAspectRatio();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoInfo::SetDisplayAspectRatio(UINT64 ratio) noexcept try {
  const AspectRatio display = Unpack(ratio);
  if (display.numerator == 0 || display.denominator == 0) return E_FAIL;
  displayAspect_ = display;
  DerivePixelAspectRatio();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoInfo::SetPixelAspectRatio(UINT64 ratio) noexcept try {
  const AspectRatio pixel = Unpack(ratio);
  if (pixel.numerator == 0 || pixel.denominator == 0) return E_FAIL;
  pixelAspect_ = pixel;
  // Without a picture size there is no display shape to derive; the last
  // one stays.
  (void)DisplayAspectFromPixel(width_, height_, pixel, displayAspect_);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CRovaVideoInfo::DerivePixelAspectRatio() {
  pixelAspect_ = PixelAspectFromDisplay(width_, height_, displayAspect_);
}

HRESULT CRovaVideoInfo::SetFrameRate(UINT64 rate) noexcept {
  frameRate_ = rate;
  return S_OK;
}

HRESULT CRovaVideoInfo::SetFieldOrder(INT fieldOrder) noexcept {
  fieldOrder_ = fieldOrder;
  return S_OK;
}

HRESULT CRovaVideoInfo::SetChromaFormat(INT chromaFormat) noexcept {
  chromaFormat_ = chromaFormat;
  return S_OK;
}

HRESULT CRovaVideoInfo::SetBitDepth(INT bitDepth) noexcept {
  bitDepth_ = bitDepth;
  return S_OK;
}

HRESULT CRovaVideoInfo::SetRangeInfo(IRovaVideoRangeInfo* range) noexcept {
  range_ = platform::ComPtr(range);
  return S_OK;
}

HRESULT CRovaVideoInfo::SetColorDescriptionInfo(IRovaVideoColorDescriptionInfo* description) noexcept {
  colorDescription_ = platform::ComPtr(description);
  return S_OK;
}

HRESULT CRovaVideoInfo::SetExactFrameRate(const RovaExactFrameRate* rate) noexcept {
  if (!rate) return E_POINTER;
  exactFrameRate_ = *rate;
  return S_OK;
}

HRESULT CRovaVideoInfo::GetExactFrameRate(RovaExactFrameRate* rate) noexcept {
  if (!exactFrameRate_) return E_FAIL;
  return platform::WriteOut(rate, *exactFrameRate_);
}

UINT CRovaVideoInfo::GetFourCC() noexcept { return fourCC_; }
UINT CRovaVideoInfo::GetCanonicalFourCC() noexcept { return canonicalFourCC_; }
UINT64 CRovaVideoInfo::GetSize() noexcept { return RovaMakePair(width_, height_); }
UINT64 CRovaVideoInfo::GetDisplayAspectRatio() noexcept { return Pack(displayAspect_); }
UINT64 CRovaVideoInfo::GetPixelAspectRatio() noexcept { return Pack(pixelAspect_); }
UINT64 CRovaVideoInfo::GetFrameRate() noexcept { return frameRate_; }
INT CRovaVideoInfo::GetFieldOrder() noexcept { return fieldOrder_; }
INT CRovaVideoInfo::GetWidth() noexcept { return static_cast<INT>(width_); }
INT CRovaVideoInfo::GetHeight() noexcept { return static_cast<INT>(height_); }
INT CRovaVideoInfo::GetBitCount() noexcept { return bitCount_; }
INT CRovaVideoInfo::GetChromaFormat() noexcept { return chromaFormat_; }
INT CRovaVideoInfo::GetBitDepth() noexcept { return bitDepth_; }

INT CRovaVideoInfo::GetStride() noexcept {
  const VideoFormatTraits* traits = FindVideoFormat(fourCC_);
  return traits ? traits->StrideFor(GetWidth()) : 0;
}

INT CRovaVideoInfo::GetFrameSize() noexcept {
  const VideoFormatTraits* traits = FindVideoFormat(fourCC_);
  return traits ? traits->FrameSizeFor(GetWidth(), GetHeight()) : 0;
}

HRESULT CRovaVideoInfo::GetRangeInfo(IRovaVideoRangeInfo** out) noexcept try {
  return HandOut(range_, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoInfo::GetColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out) noexcept try {
  return HandOut(colorDescription_, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Pixel aspect ratio, bit depth, chroma format, range, colour description
// and exact frame rate do not take part.
INT CRovaVideoInfo::IsEqual(IRovaVideoInfo* other) noexcept {
  if (!other) return 0;
  const UINT64 display = other->GetDisplayAspectRatio();
  const UINT64 rate = other->GetFrameRate();
  const bool equal = other->GetFourCC() == fourCC_ && other->GetWidth() == GetWidth() &&
                     other->GetHeight() == GetHeight() && static_cast<UINT>(display) == displayAspect_.numerator &&
                     static_cast<UINT>(display >> 32) == displayAspect_.denominator &&
                     static_cast<UINT>(rate) == static_cast<UINT>(frameRate_) &&
                     static_cast<UINT>(rate >> 32) == static_cast<UINT>(frameRate_ >> 32) &&
                     other->GetFieldOrder() == fieldOrder_;
  return equal ? 1 : 0;
}

HRESULT CRovaVideoInfo::Clone(IRovaVideoInfo** out) noexcept try {
  return CloneRecord<IRovaVideoInfo>(this, out, Create);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The destination derives its pixel aspect ratio again from the display
// aspect ratio and size; it is not copied.
HRESULT CRovaVideoInfo::CopyTo(IRovaVideoInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  // A code outside the table is kept by the destination as it was here, and
  // this record never holds a zero display aspect ratio.
  (void)destination->SetFourCC(fourCC_);
  destination->SetSize(GetSize());
  (void)destination->SetDisplayAspectRatio(GetDisplayAspectRatio());
  destination->SetFrameRate(frameRate_);
  destination->SetFieldOrder(fieldOrder_);
  destination->SetChromaFormat(chromaFormat_);
  destination->SetBitDepth(bitDepth_);

  // Held here, so that a copy onto this very record keeps them.
  const auto range = range_;
  const auto colorDescription = colorDescription_;
  destination->SetRangeInfo(nullptr);
  if (range) {
    platform::ComPtr<IRovaVideoRangeInfo> copy;
    if (SUCCEEDED(range->Clone(copy.ReleaseAndGetAddressOf()))) destination->SetRangeInfo(copy.Get());
  }
  destination->SetColorDescriptionInfo(nullptr);
  if (colorDescription) {
    platform::ComPtr<IRovaVideoColorDescriptionInfo> copy;
    if (SUCCEEDED(colorDescription->Clone(copy.ReleaseAndGetAddressOf())))
      destination->SetColorDescriptionInfo(copy.Get());
  }

  platform::ComPtr<IRovaVideoInfo3> exact;
  if (exactFrameRate_ && SUCCEEDED(platform::ComPtr(destination).As(exact)))
    (void)exact->SetExactFrameRate(&*exactFrameRate_);  // Refuses only a null rate.
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaVideoInfo(IRovaVideoInfo** out, IRovaLogger*) { return CRovaVideoInfo::Create(out); }
