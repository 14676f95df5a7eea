#pragma once
// TLS server contexts with keys and certificates made on the spot: one that
// signs itself (right name, unknown issuer), and those of a certificate
// authority made for the test, whose certificate a client may be told to
// trust.

#include <openssl/types.h>

#include <memory>
#include <string>

#include "support/TemporaryFolder.h"

struct SslContextDeleter {
  void operator()(SSL_CTX* context) const;
};
using SslContext = std::unique_ptr<SSL_CTX, SslContextDeleter>;
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
struct CertificateDeleter {
  void operator()(X509* certificate) const;
};

// A context whose certificate names 127.0.0.1 and is signed by itself.
SslContext MakeSelfSignedServerContext();

class TestCertificateAuthority {
 public:
  TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // The authority's certificate as a PEM file.
  std::string CertificateFile() const { return folder_.File("authority.pem").string(); }
  // A context whose certificate, signed by the authority, names the
  // subject alternative names given ("IP:127.0.0.1,DNS:localhost").
  SslContext MakeServerContext(const std::string& names) const;

 private:
  TemporaryFolder folder_;
  std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
  std::unique_ptr<X509, CertificateDeleter> certificate_;
};
