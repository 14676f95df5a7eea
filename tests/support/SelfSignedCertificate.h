#pragma once
// A TLS server context with a key and certificate made on the spot for
// 127.0.0.1, signed by itself: right name, unknown issuer.

#include <openssl/types.h>

#include <memory>

struct SslContextDeleter {
  void operator()(SSL_CTX* context) const;
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextDeleter>;

SslContext MakeSelfSignedServerContext();
