/*
 * Creates the disc master and reads from it the number of recorders and their identifiers.
 * Initialize comes first: without a master, GetCount gives false and GetUniqueId an empty text,
 * and neither records an error. Failed calls go through Fail, which keeps result and text
 * together.
 */
#include "JovOpticalDriveUtil/CDiscMaster.h"

#include "platform/text/Format.h"

bool CDiscMaster::Initialize() {
  result_ = platform::imapi::CurrentProvider().CreateDiscMaster(master_);
  if (FAILED(result_)) {
    Fail(result_, platform::FormatWide(L"Unable to Initialize IDiscMaster2 - Error:0x%08x", result_));
    return false;
  }
  bool supported = false;
  result_ = master_->IsSupportedEnvironment(supported);
  if (FAILED(result_)) {
    Fail(result_, platform::FormatWide(L"IDiscMaster2->get_IsSupportedEnvironment failed! - Error:0x%08x", result_));
    return false;
  }
  // The result is still a success here, so the text is the one sign of an unsupported environment.
  if (!supported) error_ = L"There were no writable devices detected!";
  return true;
}

bool CDiscMaster::GetCount(LONG& count) {
  count = 0;
  if (!master_) return false;
  result_ = master_->Count(count);
  if (SUCCEEDED(result_)) return true;
  Fail(result_, platform::FormatWide(L"IDiscMaster2->get_Count failed! - Error:0x%08x", result_));
  return false;
}

std::wstring CDiscMaster::GetUniqueId(LONG index) {
  std::wstring id;
  if (!master_) return id;
  result_ = master_->Item(index, id);
  if (SUCCEEDED(result_)) return id;
  Fail(result_, platform::FormatWide(L"IDiscMaster2->get_Item(%d) failed! - Error:0x%08x", index, result_));
  // Returns a fresh empty text, so whatever the failed call left in id is not handed on.
  return {};
}

void CDiscMaster::Fail(HRESULT result, std::wstring text) {
  result_ = result;
  error_ = std::move(text);
}
