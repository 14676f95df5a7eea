#pragma once
// The disc master: how many optical recorders there are and their unique
// identifiers, with the last result and an error text for the caller's log.

#include <memory>
#include <string>

#include "platform/imapi/Imapi.h"

class CDiscMaster {
 public:
  // False when the master cannot be made or the environment check fails;
  // an unsupported environment only records its text.
  [[nodiscard]] bool Initialize();
  // False when the count cannot be read.
  [[nodiscard]] bool GetCount(LONG& count);
  // The recorder's identifier; empty (with the text recorded) on failure.
  std::wstring GetUniqueId(LONG index);

  [[nodiscard]] HRESULT GetLastResult() const { return result_; }
  const std::wstring& GetErrorText() const { return error_; }

 private:
  void Fail(HRESULT result, std::wstring text);

  std::unique_ptr<platform::imapi::DiscMaster> master_;
  HRESULT result_ = S_OK;
  std::wstring error_;
};
