#include "support/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

void SslContextDeleter::operator()(SSL_CTX* context) const { SSL_CTX_free(context); }

SslContext MakeSelfSignedServerContext() {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
  if (!key || !certificate) throw std::runtime_error("cannot make a key");
  X509* x = certificate.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, key.get());
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, x, x, nullptr, nullptr, 0);
  if (X509_EXTENSION* alternative = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
    X509_add_ext(x, alternative, -1);
    X509_EXTENSION_free(alternative);
  }
  if (!X509_sign(x, key.get(), EVP_sha256())) throw std::runtime_error("cannot sign the certificate");

  SslContext server(SSL_CTX_new(TLS_server_method()));
  if (!server || SSL_CTX_use_certificate(server.get(), x) != 1 || SSL_CTX_use_PrivateKey(server.get(), key.get()) != 1)
    throw std::runtime_error("cannot make the TLS context");
  return server;
}
