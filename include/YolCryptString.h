#pragma once
// A text cipher: Encrypt and Decrypt hand back a new text, an empty text
// being the only sign of failure. The browser settings and the content
// parser each implement it with their own classes.
//
// Threads: one cipher object may serve several threads at once (a cipher that keeps a context locks it).

#include <string>

#include "platform/com/Unknown.h"

struct IYolCryptString : IUnknown {
  virtual std::wstring Encrypt(LPCWSTR text) noexcept = 0;
  virtual std::wstring Decrypt(LPCWSTR text) noexcept = 0;

 protected:
  virtual ~IYolCryptString() noexcept = default;
};
PLATFORM_INTERFACE_ID(IYolCryptString, "B587A25F-E2D5-4C91-8CE1-2BAFB580D7D7");
