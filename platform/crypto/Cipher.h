#pragma once
// Block ciphers in CBC mode with PKCS #5/#7 padding over OpenSSL, the
// stand-in for the CryptoAPI's Triple-DES; AES-256 comes from the same
// library. Nothing here keeps a key beyond a call.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform::crypto {

enum class CipherKind {
  TripleDesCbc,  // 24-byte key (three DES keys, encrypt-decrypt-encrypt), 8-byte IV
  Aes256Cbc,     // 32-byte key, 16-byte IV
  Aes128Cbc,     // 16-byte key, 16-byte IV
};

// Gives nothing when the key or IV has the wrong length or the library fails.
std::optional<std::vector<std::uint8_t>> Encrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv, std::span<const std::uint8_t> plain);

// Also gives nothing when the padding does not check out (mostly a wrong key).
std::optional<std::vector<std::uint8_t>> Decrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv,
                                                 std::span<const std::uint8_t> cipher);

// One cipher context of the library, kept by an object for all its calls
// instead of being made for each. Not for two threads at once.
class CipherContext {
 public:
  CipherContext();
  ~CipherContext();
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;

  // As the functions above, in this context.
  std::optional<std::vector<std::uint8_t>> Encrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                   std::span<const std::uint8_t> iv,
                                                   std::span<const std::uint8_t> plain);
  std::optional<std::vector<std::uint8_t>> Decrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                   std::span<const std::uint8_t> iv,
                                                   std::span<const std::uint8_t> cipher);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Overwrites key material in a way the compiler does not remove.
void Wipe(std::span<std::uint8_t> bytes);

}  // namespace platform::crypto
