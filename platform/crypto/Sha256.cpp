/*
 * Wraps an OpenSSL digest context and a ready flag that gates adding and finishing. Construction
 * sets the flag, a failed update clears it, and finishing takes the digest and restarts the
 * context for the next text.
 */
#include "platform/crypto/Sha256.h"

#include <openssl/evp.h>

namespace platform::crypto {

struct Sha256::Context {
  EVP_MD_CTX* md = nullptr;
  bool ready = false;

  Context() : md(EVP_MD_CTX_new()) { ready = Restart(); }
  ~Context() { EVP_MD_CTX_free(md); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool Restart() { return md && EVP_DigestInit_ex(md, EVP_sha256(), nullptr) == 1; }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

bool Sha256::IsReady() const { return context_->ready; }

bool Sha256::Update(std::span<const std::uint8_t> bytes) {
  if (!context_->ready) return false;
  if (bytes.empty()) return true;
  if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) == 1) return true;
  // Finish returns empty without restarting once this is cleared, so the object stays unusable.
  context_->ready = false;
  return false;
}

std::vector<std::uint8_t> Sha256::Finish() {
  if (!context_->ready) return {};
  std::vector<std::uint8_t> digest(kSha256DigestLength);
  unsigned int length = 0;
  const bool finished = EVP_DigestFinal_ex(context_->md, digest.data(), &length) == 1;
  // Restarts even after a failed final step, so the next text may still work.
  context_->ready = context_->Restart();
  if (!finished || length != kSha256DigestLength) return {};
  return digest;
}

}  // namespace platform::crypto
