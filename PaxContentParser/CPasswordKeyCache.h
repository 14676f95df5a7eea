#pragma once
// Argon2id keys of password mode, derived once per password and salt for
// the length of one load or save: a file may name the same salt on every
// item, and each derivation costs 46 MiB and noticeable time. Keys and
// passwords are wiped when the cache goes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/Result.h"

using PasswordKey = std::array<std::uint8_t, 32>;

class CPasswordKeyCache {
 public:
  CPasswordKeyCache() = default;
  ~CPasswordKeyCache();
  CPasswordKeyCache(const CPasswordKeyCache&) = delete;
  CPasswordKeyCache& operator=(const CPasswordKeyCache&) = delete;

  // PAX_E_KEY_DERIVATION when Argon2id refuses (a salt under 8 bytes).
  HRESULT Derive(const std::string& password, std::span<const std::uint8_t> salt, PasswordKey& key);

  // How many derivations ran; for tests.
  std::size_t Derivations() const { return derivations_; }

 private:
  struct Entry {
    std::vector<std::uint8_t> password;
    std::vector<std::uint8_t> salt;
    PasswordKey key;
  };
  std::vector<Entry> entries_;
  std::size_t derivations_ = 0;
};
