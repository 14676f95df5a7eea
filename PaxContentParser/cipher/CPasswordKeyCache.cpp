/*
 * Derives Argon2id keys and remembers them by password and salt. Derive searches the entries
 * first, so a known pair costs no derivation and still works after the limit is reached. A new
 * pair uses up one of the kMostDerivations attempts, and its key is stored only when Argon2id
 * succeeds.
 */
#include "PaxContentParser/cipher/CPasswordKeyCache.h"

#include <argon2.h>

#include <algorithm>

#include "PaxContentParser/cipher/CContentCipher.h"
#include "platform/crypto/Cipher.h"
#include "platform/win/DebugOutput.h"

namespace {

constexpr std::uint32_t kTimeCost = 1;
constexpr std::uint32_t kMemoryKiB = 47104;
constexpr std::uint32_t kParallelism = 1;

}  // namespace

// Reserving the full number up front keeps the vector from reallocating, which would leave unwiped
// copies of keys in freed memory.
CPasswordKeyCache::CPasswordKeyCache() { entries_.reserve(kMostDerivations); }

CPasswordKeyCache::~CPasswordKeyCache() {
  for (Entry& entry : entries_) {
    platform::crypto::Wipe(entry.password);
    platform::crypto::Wipe(entry.key);
  }
}

HRESULT CPasswordKeyCache::Derive(const std::string& password, std::span<const std::uint8_t> salt, PasswordKey& key) {
  const std::span passwordBytes(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  for (const Entry& entry : entries_) {
    if (std::ranges::equal(entry.password, passwordBytes) && std::ranges::equal(entry.salt, salt)) {
      key = entry.key;
      return S_OK;
    }
  }
  if (derivations_ == kMostDerivations) {
    // The message goes out once per cache, however many further salts are refused.
    if (!refused_) {
      platform::DebugOutput(L"Password protection: more than %u salts in one file; the rest is not deciphered",
                            static_cast<unsigned>(kMostDerivations));
    }
    refused_ = true;
    return PAX_E_KEY_DERIVATION;
  }
  // Counting before the attempt makes failed derivations use up the limit too, so the entries can
  // number fewer than derivations_.
  ++derivations_;
  Entry entry{std::vector(passwordBytes.begin(), passwordBytes.end()), std::vector(salt.begin(), salt.end()), {}};
  const int result = argon2id_hash_raw(kTimeCost, kMemoryKiB, kParallelism, password.data(), password.size(),
                                       salt.data(), salt.size(), entry.key.data(), entry.key.size());
  if (result != ARGON2_OK) {
    // A failed entry does not reach entries_, so the destructor would not wipe it.
    platform::crypto::Wipe(entry.password);
    platform::crypto::Wipe(entry.key);
    return PAX_E_KEY_DERIVATION;
  }
  key = entry.key;
  // The entries never move (their room is reserved), and moving an entry
  // copies its key array: the copy left here is wiped.
  entries_.push_back(std::move(entry));
  platform::crypto::Wipe(entry.key);
  return S_OK;
}
