#pragma once
// The quick erase of the medium in a recorder, with the last result and an
// error text.

#include <memory>
#include <string>

#include "JovOpticalDriveUtil/CDiscRecorder.h"
#include "platform/imapi/Imapi.h"

class CDiscFormatErase {
 public:
  [[nodiscard]] HRESULT Initialize(CDiscRecorderImpl* recorder, const std::wstring& clientName);
  [[nodiscard]] HRESULT EraseMedia();
  [[nodiscard]] HRESULT GetLastResult() const { return result_; }
  const std::wstring& GetErrorText() const { return error_; }

 private:
  std::unique_ptr<platform::imapi::DiscFormatErase> format_;
  HRESULT result_ = S_OK;
  std::wstring error_;
};
