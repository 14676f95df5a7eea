#pragma once
// The key and initialisation vector of the password cipher. They are
// configuration of the installation, not of the code: every component that
// reads the same enciphered texts reads this one pair, kept as two private
// values of the registry store and made once, from strong random printable
// characters, when the installation has none. The pair never reaches a log or
// a command line.
//
// Threads: any thread may load the pair; loads of all processes exclude each
// other, so two first starts agree on one pair.

#include <array>
#include <cstdint>

#include "platform/com/Result.h"

// The registry key (below HKEY_CURRENT_USER) and its two values.
inline constexpr const wchar_t* kPasswordCipherRegistryKey = L"Software\\Zarvo\\Password Cipher";
inline constexpr const wchar_t* kPasswordCipherKeyValue = L"Key";
inline constexpr const wchar_t* kPasswordCipherIvValue = L"IV";

// The 16 bytes of each value, used as they are; wiped when let go.
struct PasswordCipherKey {
  std::array<std::uint8_t, 16> key{};
  std::array<std::uint8_t, 16> iv{};

  PasswordCipherKey() = default;
  PasswordCipherKey(const PasswordCipherKey&) = delete;
  PasswordCipherKey& operator=(const PasswordCipherKey&) = delete;
  ~PasswordCipherKey();
};

// Reads the pair, making it when both values are absent. E_FAIL when a value
// is not 16 printable ASCII characters or only one of them exists (the pair is
// then left as it is, since texts written with it would be lost), or the
// result of the store or the generator.
[[nodiscard]] HRESULT LoadPasswordCipherKey(PasswordCipherKey& pair);
