#pragma once
// The passwords the job database library stores (network connection
// passwords it registers, the database password of its setting file) in the
// installation's stored-password form (common/crypto/StoredPasswordCipher.h). The
// form hides a password from a casual reader of the database or the file;
// whoever can read the installation's key pair can read the passwords.
//
// Threads: any; every call has its own cipher context.

#include <string>

#include "platform/com/Result.h"

// The longest password stored, in UTF-16 code units: its padded cipher text
// fills the job server's 1024-byte buffer.
constexpr std::size_t kMaxStoredPasswordUnits = 504;

// The stored text of password. E_INVALIDARG for a null password or one over
// kMaxStoredPasswordUnits; the failure of reading the key pair; E_FAIL when
// the cipher fails. stored is written only on success.
[[nodiscard]] HRESULT EncryptPassword(const wchar_t* password, std::wstring& stored);

// The password of a stored text; an empty stored text is an empty password.
// HRESULT_FROM_WIN32(ERROR_INVALID_DATA) for a text that is not Base64 or
// does not decipher with the installation's pair, so that no caller takes
// an empty password for the real one; E_INVALIDARG for a null text; the
// failure of reading the key pair. password is written only on success.
[[nodiscard]] HRESULT DecryptPassword(const wchar_t* stored, std::wstring& password);
