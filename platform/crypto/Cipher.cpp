#include "platform/crypto/Cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace platform::crypto {
namespace {

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const EVP_CIPHER* CipherOf(CipherKind kind) {
  return kind == CipherKind::TripleDesCbc ? EVP_des_ede3_cbc() : EVP_aes_256_cbc();
}

std::optional<std::vector<std::uint8_t>> Run(bool encrypt, CipherKind kind, std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv, std::span<const std::uint8_t> input) {
  const EVP_CIPHER* cipher = CipherOf(kind);
  if (!cipher || key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)) ||
      iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(cipher)) || input.size() > INT_MAX / 2) {
    return std::nullopt;
  }
  Context context(EVP_CIPHER_CTX_new());
  if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> output(input.size() + EVP_CIPHER_get_block_size(cipher));
  int written = 0;
  int final = 0;
  if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), output.data() + written, &final) != 1) {
    Wipe(output);
    return std::nullopt;
  }
  output.resize(static_cast<std::size_t>(written + final));
  return output;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Encrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv,
                                                 std::span<const std::uint8_t> plain) {
  return Run(true, kind, key, iv, plain);
}

std::optional<std::vector<std::uint8_t>> Decrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv,
                                                 std::span<const std::uint8_t> cipher) {
  return Run(false, kind, key, iv, cipher);
}

void Wipe(std::span<std::uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

}  // namespace platform::crypto
