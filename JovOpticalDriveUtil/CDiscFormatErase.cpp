/*
 * Binds an erase format to a recorder and erases its medium; Initialize must succeed before
 * EraseMedia, as a failed binding drops the object.
 */
#include "JovOpticalDriveUtil/CDiscFormatErase.h"

#include "JovOpticalDriveUtil/DiscFormatBinding.h"
#include "platform/text/Format.h"

HRESULT CDiscFormatErase::Initialize(CDiscRecorderImpl* recorder, const std::wstring& clientName) {
  HRESULT created = S_OK;
  if (recorder && recorder->GetInterface()) created = platform::imapi::CurrentProvider().CreateDiscFormatErase(format_);
  const DiscFormatBinding bound =
      BindDiscFormat(format_.get(), created, recorder, clientName, L"CDiscFormatErase", L"IDiscFormat2Erase");
  result_ = bound.result;
  error_ = bound.error;
  if (FAILED(result_)) format_.reset();
  return result_;
}

HRESULT CDiscFormatErase::EraseMedia() {
  // This early return leaves the last result and text unchanged, so the caller must look at the
  // returned value.
  if (!format_) return E_FAIL;
  result_ = format_->EraseMedia();
  if (FAILED(result_)) error_ = platform::FormatWide(L"IDiscFormat2Erase->EraseMedia Failed - Error:0x%08x", result_);
  return result_;
}
