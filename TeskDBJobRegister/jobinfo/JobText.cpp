#include "TeskDBJobRegister/jobinfo/JobText.h"

#include <wchar.h>

#include <cwchar>

bool FitsJobText(const wchar_t* text) noexcept {
  return text && ::wcsnlen(text, TESK_JOB_TEXT_LENGTH) < TESK_JOB_TEXT_LENGTH;
}

HRESULT JobText::Set(const wchar_t* text) noexcept {
  if (!FitsJobText(text)) return E_INVALIDARG;
  std::wmemmove(text_, text, std::wcslen(text) + 1);
  return S_OK;
}
