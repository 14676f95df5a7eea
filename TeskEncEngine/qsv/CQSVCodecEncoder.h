#pragma once
// What every Quick Sync codec class shares around its parameter
// preparation: the Init frame (converter, preparation, close on failure),
// the settings record kept after a successful preparation, Reopen from it,
// and the colour values and range the kept record asks the conversion for.

#include <memory>

#include "TeskEncEngine/qsv/CQSVBaseEncoder.h"
#include "platform/com/Boundary.h"

template <typename Record>
class CQSVCodecEncoder : public CQSVBaseEncoder {
 public:
  CQSVCodecEncoder(ITeskLogger* logger, IRovaVideoInfo* format) : CQSVBaseEncoder(logger, format) {}
  ~CQSVCodecEncoder() override { Close(); }

  HRESULT Reopen() noexcept override try {
    std::unique_ptr<Record> taken = std::move(kept_);
    if (!taken) return TESK_E_INVALID_PARAMETER;
    const HRESULT closed = Close();
    if (FAILED(closed)) return closed;
    return InitWith(taken.get());
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  // Works on record: writes UsedEncodeDevice and the corrections into it
  // and keeps a copy when the preparation succeeds.
  [[nodiscard]] HRESULT InitWith(Record* record) {
    log_.Info(L"%s::Init()", ClassName());
    HRESULT hr = InitBase();
    if (SUCCEEDED(hr)) hr = format_ ? Prepare(*record) : TESK_E_INVALID_PARAMETER;
    if (SUCCEEDED(hr)) kept_ = std::make_unique<Record>(*record);
    if (FAILED(hr)) Close();
    return hr;
  }

  virtual const wchar_t* ClassName() const = 0;
  [[nodiscard]] virtual HRESULT Prepare(Record& record) = 0;

  void GetColorDescriptionOverride(INT* primaries, INT* transfer, INT* matrix, INT* fullRange) override {
    if (!kept_) return;
    if (kept_->bConvertColorDescription) {
      *primaries = kept_->ColorPrimaries;
      *transfer = kept_->TransferCharacteristics;
      *matrix = kept_->MatrixCoefficients;
    }
    if (kept_->bConvertVideoRange) *fullRange = kept_->VideoRangeFull;
  }
  void ForgetSettings() override { kept_.reset(); }

  std::unique_ptr<Record> kept_;
};
