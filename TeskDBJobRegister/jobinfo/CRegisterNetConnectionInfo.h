#pragma once
// One network share a job needs: host, user and password.

#include "TeskDBJobRegister/jobinfo/JobText.h"
#include "platform/com/ServerObject.h"

class CRegisterNetConnectionInfo final : public platform::ServerObject<ITeskDBRegisterNetConnectionInfo> {
 public:
  [[nodiscard]] static HRESULT Create(ITeskDBRegisterNetConnectionInfo** out) noexcept;

  // All three texts or none.
  HRESULT SetConnection(LPCWSTR host, LPCWSTR user, LPCWSTR password) noexcept override;
  HRESULT GetConnection(LPCWSTR* host, LPCWSTR* user, LPCWSTR* password) noexcept override;

 private:
  JobText host_;
  JobText user_;
  JobText password_;
};
