/*
 * Enciphers and deciphers whole buffers through OpenSSL. Both directions, whether called as free
 * functions or on a kept context, end in one routine that checks the sizes, sets up the context,
 * runs the data through and resets the context again. The cipher descriptions are shared by the
 * calls, while the context belongs to one CipherContext. Failures come back as an empty optional.
 */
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

struct CipherFree {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
using FetchedCipher = std::unique_ptr<EVP_CIPHER, CipherFree>;

// Fetched once per library: named through the legacy getters, OpenSSL 3
// looks the cipher up in its provider tables again at every initialisation,
// which costs more than enciphering a short text. Freed when the library
// unloads (a COM server may be unloaded long before the process ends).
const EVP_CIPHER* CipherOf(CipherKind kind) {
  // The first call fetches all three, whichever kind it asks for. A failed fetch leaves a null
  // pointer that is not retried, and Run then fails for that kind.
  static const FetchedCipher tripleDes(EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr));
  static const FetchedCipher aes256(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
  static const FetchedCipher aes128(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr));
  switch (kind) {
    case CipherKind::TripleDesCbc:
      return tripleDes.get();
    case CipherKind::Aes256Cbc:
      return aes256.get();
    case CipherKind::Aes128Cbc:
      return aes128.get();
  }
  return nullptr;
}

// Runs the cipher in context, which it resets first; a null context fails.
std::optional<std::vector<std::uint8_t>> Run(EVP_CIPHER_CTX* context, bool encrypt, CipherKind kind,
                                             std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> input) {
  const EVP_CIPHER* cipher = CipherOf(kind);
  // The lengths are compared first because OpenSSL takes bare pointers and would read past a short
  // key or IV. The input limit keeps the size, and later the sum of both output parts, within an
  // int.
  if (!cipher || key.size() != static_cast<std::size_t>(EVP_CIPHER_get_key_length(cipher)) ||
      iv.size() != static_cast<std::size_t>(EVP_CIPHER_get_iv_length(cipher)) || input.size() > INT_MAX / 2) {
    return std::nullopt;
  }
  if (!context || EVP_CIPHER_CTX_reset(context) != 1 ||
      EVP_CipherInit_ex(context, cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Padding adds between one byte and a full block: 16 bytes under AES become 32, 15 become 16.
  // Deciphering needs no more room than this.
  std::vector<std::uint8_t> output(input.size() + EVP_CIPHER_get_block_size(cipher));
  int written = 0;
  int final = 0;
  const bool done =
      EVP_CipherUpdate(context, output.data(), &written, input.data(), static_cast<int>(input.size())) == 1 &&
      EVP_CipherFinal_ex(context, output.data() + written, &final) == 1;
  // The key schedule stays in the context otherwise.
  EVP_CIPHER_CTX_reset(context);
  // A padding failure shows up in the final step, when earlier blocks have already been deciphered
  // into output, so that text is wiped before the buffer is freed.
  if (!done) {
    Wipe(output);
    return std::nullopt;
  }
  // Cuts the buffer to what was produced: 32 AES bytes holding a 20-byte text yield 16 from the
  // update and 4 from the final step.
  output.resize(static_cast<std::size_t>(written + final));
  return output;
}

}  // namespace

struct CipherContext::State {
  // May be null when OpenSSL cannot allocate it; construction does not report this, the first
  // Encrypt or Decrypt does.
  Context context{EVP_CIPHER_CTX_new()};
};

CipherContext::CipherContext() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to destroy it, and the header merely
// declares that type.
CipherContext::~CipherContext() = default;

std::optional<std::vector<std::uint8_t>> CipherContext::Encrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                                std::span<const std::uint8_t> iv,
                                                                std::span<const std::uint8_t> plain) {
  return Run(state_->context.get(), true, kind, key, iv, plain);
}

std::optional<std::vector<std::uint8_t>> CipherContext::Decrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                                std::span<const std::uint8_t> iv,
                                                                std::span<const std::uint8_t> cipher) {
  return Run(state_->context.get(), false, kind, key, iv, cipher);
}

std::optional<std::vector<std::uint8_t>> Encrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv,
                                                 std::span<const std::uint8_t> plain) {
  // The temporary context lives for this one call; repeated work is cheaper on a kept
  // CipherContext.
  return CipherContext().Encrypt(kind, key, iv, plain);
}

std::optional<std::vector<std::uint8_t>> Decrypt(CipherKind kind, std::span<const std::uint8_t> key,
                                                 std::span<const std::uint8_t> iv,
                                                 std::span<const std::uint8_t> cipher) {
  return CipherContext().Decrypt(kind, key, iv, cipher);
}

void Wipe(std::span<std::uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

}  // namespace platform::crypto
