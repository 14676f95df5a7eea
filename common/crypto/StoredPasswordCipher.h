#pragma once
// The stored-password form every component of the installation writes and
// reads: AES-128 in CBC mode with PKCS #7 padding over the UTF-16LE bytes of
// the text, written as one line of Base64, under the installation's pair
// (common/crypto/PasswordCipherKey.h). The browser's settings and the job database
// both go through here, so either reads what the other wrote. Key and IV
// are fixed, so one text always gives the same stored text.
//
// Threads: a context serves one call at a time; callers that share one
// lock it.

#include <optional>
#include <string>
#include <string_view>

#include "common/crypto/PasswordCipherKey.h"
#include "platform/crypto/Cipher.h"

// Nothing when the library fails. The empty text gives one block of padding.
std::optional<std::wstring> EncipherStoredPassword(platform::crypto::CipherContext& context,
                                                   const PasswordCipherKey& pair, std::wstring_view text);

// The empty stored text gives the empty text. Nothing for a text that is not
// Base64 (line breaks and blanks are skipped), or whose padding does not
// check out after deciphering or leaves an odd count of bytes (another pair,
// a damaged text). The text ends at its first zero character, where the
// Windows system read it up to.
std::optional<std::wstring> DecipherStoredPassword(platform::crypto::CipherContext& context,
                                                   const PasswordCipherKey& pair, std::wstring_view stored);
