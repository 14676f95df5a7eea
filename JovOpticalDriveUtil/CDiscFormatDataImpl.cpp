/*
 * Answers questions about the medium in a recorder through one data format object. Initialize has
 * to succeed first, because it creates and binds that object; until then the getters return E_FAIL
 * and leave the last result and error text as they were. Results of the property reads pass
 * through Call, which records them.
 */
#include "JovOpticalDriveUtil/CDiscFormatData.h"
#include "JovOpticalDriveUtil/DiscFormatBinding.h"
#include "platform/text/Format.h"

namespace {

constexpr LONGLONG kSectorBytes = 2048;

}  // namespace

HRESULT CDiscFormatDataImpl::Initialize(CDiscRecorderImpl* recorder, const std::wstring& clientName) {
  HRESULT created = S_OK;
  if (recorder && recorder->GetInterface()) created = platform::imapi::CurrentProvider().CreateDiscFormatData(format_);
  const DiscFormatBinding bound =
      BindDiscFormat(format_.get(), created, recorder, clientName, L"CDiscFormatDataImpl", L"IDiscFormat2Data");
  result_ = bound.result;
  error_ = bound.error;
  // Dropping the object after a failed binding makes the getters refuse, so a half-bound format is
  // not queried.
  if (FAILED(result_)) format_.reset();
  return result_;
}

HRESULT CDiscFormatDataImpl::Call(HRESULT result, const wchar_t* property) {
  result_ = result;
  // A later success does not clear the text, so it is meaningful only together with a failed
  // result.
  if (FAILED(result)) error_ = platform::FormatWide(L"IDiscFormat2Data->%s Failed - Error:0x%08x", property, result);
  return result;
}

HRESULT CDiscFormatDataImpl::GetCurrentPhysicalMediaType(LONG& type) {
  if (!format_) return E_FAIL;
  return Call(format_->CurrentPhysicalMediaType(type), L"get_CurrentPhysicalMediaType");
}

HRESULT CDiscFormatDataImpl::GetCurrentMediaStatus(LONG& status) {
  if (!format_) return E_FAIL;
  return Call(format_->CurrentMediaStatus(status), L"get_CurrentMediaStatus");
}

HRESULT CDiscFormatDataImpl::GetMediaHeuristicallyBlank(int& blank) {
  if (!format_) return E_FAIL;
  bool answer = false;
  const HRESULT result = Call(format_->MediaHeuristicallyBlank(answer), L"get_MediaHeuristicallyBlank");
  // A failed query also gives 0; the returned result tells "not blank" from "unknown".
  blank = SUCCEEDED(result) && answer ? 1 : 0;
  return result;
}

HRESULT CDiscFormatDataImpl::GetFreeSectors(LONG& sectors) {
  if (!format_) return E_FAIL;
  return Call(format_->FreeSectorsOnMedia(sectors), L"get_FreeSectorsOnMedia");
}

HRESULT CDiscFormatDataImpl::GetFreeBytes(LONGLONG& bytes) {
  LONG sectors = 0;
  const HRESULT result = GetFreeSectors(sectors);
  // The 64-bit constant widens the product: 2,000,000 sectors are 4,096,000,000 bytes, too many
  // for a 32-bit LONG.
  bytes = SUCCEEDED(result) ? sectors * kSectorBytes : 0;
  return result;
}

HRESULT CDiscFormatDataImpl::GetTotalBytes(LONGLONG& bytes) {
  // Here bytes stays untouched without a format object, whereas GetFreeBytes sets it to 0 in that
  // case.
  if (!format_) return E_FAIL;
  LONG sectors = 0;
  const HRESULT result = Call(format_->TotalSectorsOnMedia(sectors), L"get_TotalSectorsOnMedia");
  bytes = SUCCEEDED(result) ? sectors * kSectorBytes : 0;
  return result;
}
