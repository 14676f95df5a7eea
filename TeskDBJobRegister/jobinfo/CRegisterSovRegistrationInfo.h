#pragma once
// The registration of a job's result with the content server: six texts
// that go unchanged into the job's registration row.

#include "TeskDBJobRegister/jobinfo/JobText.h"
#include "platform/com/ServerObject.h"

class CRegisterSovRegistrationInfo final : public platform::ServerObject<ITeskDBRegisterSovRegistrationInfo> {
 public:
  [[nodiscard]] static HRESULT Create(ITeskDBRegisterSovRegistrationInfo** out) noexcept;

  HRESULT SetHdxFilePath(LPCWSTR text) noexcept override { return hdxFilePath_.Set(text); }
  LPCWSTR GetHdxFilePath() noexcept override { return hdxFilePath_.Get(); }
  HRESULT SetRecId(LPCWSTR text) noexcept override { return recId_.Set(text); }
  LPCWSTR GetRecId() noexcept override { return recId_.Get(); }
  HRESULT SetServerAddr(LPCWSTR text) noexcept override { return serverAddr_.Set(text); }
  LPCWSTR GetServerAddr() noexcept override { return serverAddr_.Get(); }
  HRESULT SetUserCode(LPCWSTR text) noexcept override { return userCode_.Set(text); }
  LPCWSTR GetUserCode() noexcept override { return userCode_.Get(); }
  HRESULT SetTicket(LPCWSTR text) noexcept override { return ticket_.Set(text); }
  LPCWSTR GetTicket() noexcept override { return ticket_.Get(); }
  HRESULT SetAdditionalOption(LPCWSTR text) noexcept override { return additionalOption_.Set(text); }
  LPCWSTR GetAdditionalOption() noexcept override { return additionalOption_.Get(); }

 private:
  // The fields start empty, so a text that was never set reaches the row as an empty text rather
  // than as NULL.
  JobText hdxFilePath_;
  JobText recId_;
  JobText serverAddr_;
  JobText userCode_;
  JobText ticket_;
  JobText additionalOption_;
};
