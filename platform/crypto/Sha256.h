#pragma once
// SHA-256 over OpenSSL, the stand-in for the system provider's "SHA256"
// hash. One object hashes one text after another: Finish hands out the
// digest of everything added since the start or the last Finish.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::crypto {

inline constexpr std::size_t kSha256DigestLength = 32;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // False when OpenSSL could not set up the hash; every call then fails.
  bool IsReady() const;
  bool Update(std::span<const std::uint8_t> bytes);
  // The 32-byte digest, then a fresh start; empty when the hash failed (the
  // object may then stay unusable).
  std::vector<std::uint8_t> Finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace platform::crypto
