#pragma once
// Argon2id keys of password mode, derived once per password and salt for
// the length of one load or save: a file may name the same salt on every
// item, and each derivation costs 46 MiB and noticeable time. A file that
// names a new salt on every item would make a load run for minutes, so one
// cache derives a few keys at most. Keys and passwords are wiped when the
// cache goes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/Result.h"

using PasswordKey = std::array<std::uint8_t, 32>;

class CPasswordKeyCache {
 public:
  CPasswordKeyCache();
  ~CPasswordKeyCache();
  CPasswordKeyCache(const CPasswordKeyCache&) = delete;
  CPasswordKeyCache& operator=(const CPasswordKeyCache&) = delete;

  // The most keys one cache derives: the block's own salt and a few item
  // salts. The writer of this system gives items no salt of their own.
  static constexpr std::size_t kMostDerivations = 8;

  // PAX_E_KEY_DERIVATION when Argon2id refuses (a salt under 8 bytes), or
  // when the key is new and the cache has derived its most keys.
  [[nodiscard]] HRESULT Derive(const std::string& password, std::span<const std::uint8_t> salt, PasswordKey& key);

  // How many derivations were tried; for tests.
  std::size_t Derivations() const { return derivations_; }

 private:
  struct Entry {
    std::vector<std::uint8_t> password;
    std::vector<std::uint8_t> salt;
    PasswordKey key;
  };
  std::vector<Entry> entries_;
  std::size_t derivations_ = 0;
  bool refused_ = false;
};
