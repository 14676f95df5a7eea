#pragma once
// The medium in a recorder as a data format sees it: its physical type,
// status, blankness and sizes, with the last result and an error text.

#include <memory>
#include <string>

#include "JovOpticalDriveUtil/CDiscRecorder.h"
#include "platform/imapi/Imapi.h"

class CDiscFormatData {
 public:
  virtual ~CDiscFormatData() = default;
};

class CDiscFormatDataImpl : public CDiscFormatData {
 public:
  [[nodiscard]] virtual HRESULT GetLastResult() const { return result_; }
  virtual std::wstring GetErrorText() const { return error_; }
  virtual platform::imapi::DiscFormatData* GetInterface() const { return format_.get(); }
  [[nodiscard]] virtual HRESULT Initialize(CDiscRecorderImpl* recorder, const std::wstring& clientName);
  [[nodiscard]] virtual HRESULT GetCurrentPhysicalMediaType(LONG& type);
  [[nodiscard]] virtual HRESULT GetCurrentMediaStatus(LONG& status);
  [[nodiscard]] virtual HRESULT GetMediaHeuristicallyBlank(int& blank);
  [[nodiscard]] virtual HRESULT GetFreeBytes(LONGLONG& bytes);
  [[nodiscard]] virtual HRESULT GetFreeSectors(LONG& sectors);
  [[nodiscard]] virtual HRESULT GetTotalBytes(LONGLONG& bytes);

 private:
  [[nodiscard]] HRESULT Call(HRESULT result, const wchar_t* property);

  std::unique_ptr<platform::imapi::DiscFormatData> format_;
  HRESULT result_ = S_OK;
  std::wstring error_;
};
