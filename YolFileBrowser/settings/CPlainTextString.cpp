/*
 * Copies the text unchanged in both directions; null text or a failed copy gives an empty string.
 */
#include "YolFileBrowser/settings/CPlainTextString.h"

namespace {

std::wstring Copy(LPCWSTR text) noexcept {
  // Building the string can throw, and an exception leaving a noexcept function would end the
  // program.
  try {
    return text ? std::wstring(text) : std::wstring();
  } catch (...) {
    return std::wstring();
  }
}

}  // namespace

std::wstring CPlainTextString::Encrypt(LPCWSTR text) noexcept { return Copy(text); }

std::wstring CPlainTextString::Decrypt(LPCWSTR text) noexcept { return Copy(text); }
