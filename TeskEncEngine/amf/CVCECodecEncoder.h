#pragma once
// What the two AMF codec classes share over their own record type: Init
// (the base's runtime, context and converter, then the codec's component
// from the record), the kept copy of the record that GetBitrate, the
// colour override and Reopen read, and Reopen itself.

#include <memory>

#include "TeskEncEngine/amf/CVCEBaseEncoder.h"
#include "platform/com/Boundary.h"

template <typename Record>
class CVCECodecEncoder : public CVCEBaseEncoder {
 public:
  CVCECodecEncoder(ITeskLogger* logger, IRovaVideoInfo* format, const wchar_t* initLine, const wchar_t* exceptionLine)
      : CVCEBaseEncoder(logger, format), initLine_(initLine), exceptionLine_(exceptionLine) {}
  ~CVCECodecEncoder() override { kept_.reset(); }

  // Writes UsedEncodeDevice into record and keeps a copy.
  [[nodiscard]] HRESULT Init(Record* record) {
    HRESULT hr = E_FAIL;
    try {
      log_.Info(L"%s", initLine_);
      inputFormat_ = platform::hw::kAmfSurfaceNV12;
      hr = BaseInit();
      if (SUCCEEDED(hr)) hr = CreateAmfEncoder(*record);
      if (SUCCEEDED(hr)) kept_ = std::make_unique<Record>(*record);
    } catch (...) {
      log_.Error(L"%s%08x", exceptionLine_, static_cast<UINT>(E_FAIL));
      hr = E_FAIL;
    }
    if (FAILED(hr)) Close();
    return hr;
  }

  INT GetBitrate() noexcept override { return kept_ ? kept_->Bitrate : 0; }

  HRESULT Reopen() noexcept override try {
    std::unique_ptr<Record> taken = std::move(kept_);
    Close();
    if (!taken) return E_FAIL;
    return Init(taken.get());
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  [[nodiscard]] virtual HRESULT CreateAmfEncoder(Record& record) = 0;

  void GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* rangeFull) override {
    if (!kept_) return;
    if (kept_->bConvertColorDescription) {
      *primaries = kept_->ColorPrimaries;
      *transfer = kept_->TransferCharacteristics;
      *matrix = kept_->MatrixCoefficients;
    }
    if (kept_->bConvertVideoRange) *rangeFull = kept_->VideoRangeFull;
  }
  void ForgetSettings() override { kept_.reset(); }

  static VceColourRecord ColourFields(const Record& record) {
    return {record.bConvertVideoRange, record.VideoRangeFull,          record.bConvertColorDescription,
            record.ColorPrimaries,     record.TransferCharacteristics, record.MatrixCoefficients};
  }

 private:
  const wchar_t* const initLine_;
  const wchar_t* const exceptionLine_;
  std::unique_ptr<Record> kept_;
};
