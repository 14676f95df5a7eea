#pragma once
// The text cipher that enciphers nothing: both directions hand back the text.
// The base of the browser's AES cipher.
//
// Threads: any; the object holds nothing that a call changes.

#include "YolCryptString.h"
#include "platform/com/ComObject.h"

class CPlainTextString : public platform::ComObject<IYolCryptString> {
 public:
  CPlainTextString() = default;

  // A null text gives an empty one.
  std::wstring Encrypt(LPCWSTR text) noexcept override;
  std::wstring Decrypt(LPCWSTR text) noexcept override;
};
