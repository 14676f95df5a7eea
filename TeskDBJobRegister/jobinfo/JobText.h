#pragma once
// A text of a job description: a field of TESK_JOB_TEXT_LENGTH units that
// holds the text with its terminator, as the database column it goes to.

#include "TeskDBRegisterJobInfo.h"

// Whether text is not null and fits a job text field with its terminator.
// Reads at most one field's length, so an unterminated array is refused
// without reading past it.
bool FitsJobText(const wchar_t* text) noexcept;

class JobText {
 public:
  // E_INVALIDARG, the held text unchanged, unless FitsJobText(text). The
  // text may be the one held.
  [[nodiscard]] HRESULT Set(const wchar_t* text) noexcept;
  const wchar_t* Get() const noexcept { return text_; }

 private:
  wchar_t text_[TESK_JOB_TEXT_LENGTH] = {};
};
