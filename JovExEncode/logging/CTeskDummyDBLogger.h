#pragma once
// The database logger the coding processes hand an object that takes one
// besides its logger: every line is dropped.
//
// Threads: any.

#include "TeskLogger.h"
#include "platform/com/ComObject.h"

class CTeskDummyDBLogger final : public platform::ComObject<ITeskLogger> {
 public:
  HRESULT InfoLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT DebugLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT WarnLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT ErrorLog(const wchar_t*, ...) noexcept override { return S_OK; }
};

// E_OUTOFMEMORY, or E_FAIL; *out is not written on failure.
[[nodiscard]] HRESULT CreateTeskDummyDBLogger(ITeskLogger** out);
