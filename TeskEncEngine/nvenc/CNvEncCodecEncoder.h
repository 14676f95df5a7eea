#pragma once
// What the three NVENC codec classes share over their own record type:
// Init (the base's device and converter, then the session from the
// record), the kept copy of the record that GetBitrate, the colour override
// and Reopen read, and Reopen itself. Each class names its codec and its
// Init log line.

#include <memory>

#include "TeskEncEngine/nvenc/CNvEncBaseEncoder.h"
#include "platform/com/Boundary.h"

template <typename Record>
class CNvEncCodecEncoder : public CNvEncBaseEncoder {
 public:
  CNvEncCodecEncoder(ITeskLogger* logger, IRovaVideoInfo* format, NvEncCodec codec, const wchar_t* initLine)
      : CNvEncBaseEncoder(logger, format), codec_(codec), initLine_(initLine) {}
  ~CNvEncCodecEncoder() override { kept_.reset(); }

  // Works on record: writes UsedEncodeDevice (and a Profile the HEVC
  // capabilities change) into it and keeps a copy.
  [[nodiscard]] HRESULT Init(Record* record) {
    log_.Info(L"%s", initLine_);
    bufferFormat_ = platform::hw::kNvEncBufferNv12;
    HRESULT hr = BaseInit();
    if (SUCCEEDED(hr)) {
      record->UsedEncodeDevice = record->EncodeDevice;
      NvEncRecord fields = NvEncRecordOf(*record);
      hr = CreateNvEncoder(codec_, fields);
      record->Profile = fields.Profile;
      if (SUCCEEDED(hr)) kept_ = std::make_unique<Record>(*record);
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
  HRESULT GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* rangeFull) override {
    if (!kept_) return S_FALSE;
    HRESULT hr = S_FALSE;
    if (kept_->bConvertColorDescription) {
      *primaries = kept_->ColorPrimaries;
      *transfer = kept_->TransferCharacteristics;
      *matrix = kept_->MatrixCoefficients;
      hr = S_OK;
    }
    if (kept_->bConvertVideoRange) {
      *rangeFull = kept_->VideoRangeFull;
      hr = S_OK;
    }
    return hr;
  }
  void ForgetSettings() override { kept_.reset(); }

 private:
  const NvEncCodec codec_;
  const wchar_t* const initLine_;
  std::unique_ptr<Record> kept_;
};
