/*
 * Makes P-256 keys and X.509 certificates in memory with OpenSSL and puts them into TLS server
 * contexts. A certificate is built in a fixed order, first the fields, then the extensions, then
 * the signature, because the signature covers the others and a later change would stop it from
 * verifying. The self-signed context uses one key for both the server and the signature. The
 * authority keeps its own key and signs a certificate for a fresh server key on each
 * MakeServerContext call.
 */
#include "support/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

Key MakeKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("cannot make a key");
  return key;
}

// The value is written in the syntax of OpenSSL's configuration files. The context tells the
// parser which certificates to read from: "hash" is worked out from the subject's public key, so
// the key must already be set.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("cannot make a certificate extension");
  // X509_add_ext stores a copy, at the end of the list because of the -1, so the extension made
  // here still has to be freed.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// An unsigned certificate for key named commonName, issued by issuer; a null
// issuer makes it its own issuer.
Certificate MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, int serial) {
  Certificate certificate(X509_new());
  if (!certificate) throw std::runtime_error("cannot make a certificate");
  X509* x = certificate.get();
  // The field counts from zero: 2 means version 3, the version that has extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Valid from one hour before now until one hour after, so a clock that is slightly behind still
  // accepts it.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // The subject has to be complete by now, since a certificate that is its own issuer copies it.
  X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
  return certificate;
}

void Sign(X509* certificate, EVP_PKEY* key) {
  if (!X509_sign(certificate, key, EVP_sha256())) throw std::runtime_error("cannot sign the certificate");
}

SslContext MakeServerContextWith(X509* certificate, EVP_PKEY* key) {
  SslContext server(SSL_CTX_new(TLS_server_method()));
  // The context takes its own references to both, so the caller may release its own after this
  // returns. The certificate goes in first, which lets OpenSSL refuse a private key that does not
  // match it.
  if (!server || SSL_CTX_use_certificate(server.get(), certificate) != 1 ||
      SSL_CTX_use_PrivateKey(server.get(), key) != 1)
    throw std::runtime_error("cannot make the TLS context");
  return server;
}

}  // namespace

void SslContextDeleter::operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
void KeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
void CertificateDeleter::operator()(X509* certificate) const { X509_free(certificate); }

SslContext MakeSelfSignedServerContext() {
  const Key key = MakeKey();
  const Certificate certificate = MakeCertificate(key.get(), "127.0.0.1", nullptr, 1);
  AddExtension(certificate.get(), certificate.get(), NID_subject_alt_name, "IP:127.0.0.1");
  Sign(certificate.get(), key.get());
  return MakeServerContextWith(certificate.get(), key.get());
}

// The certificate is made from key_, which works because key_ is declared before certificate_ and
// so is initialised first.
TestCertificateAuthority::TestCertificateAuthority()
    : key_(MakeKey()), certificate_(MakeCertificate(key_.get(), "Vyra Test Authority", nullptr, 1)) {
  X509* x = certificate_.get();
  AddExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
  // The server certificates' "keyid:always" copies this identifier from the authority, so it must
  // be present before one of them is made.
  AddExtension(x, x, NID_subject_key_identifier, "hash");
  Sign(x, key_.get());

  // The text may stay buffered until the BIO is freed, so the file is complete once the
  // constructor has returned.
  const std::unique_ptr<BIO, BioFree> file(BIO_new_file(CertificateFile().c_str(), "w"));
  if (!file || PEM_write_bio_X509(file.get(), x) != 1) throw std::runtime_error("cannot write the authority");
}

SslContext TestCertificateAuthority::MakeServerContext(const std::string& names) const {
  const Key key = MakeKey();
  X509* issuer = certificate_.get();
  const Certificate certificate = MakeCertificate(key.get(), "Vyra Test Server", issuer, 2);
  X509* x = certificate.get();
  AddExtension(x, issuer, NID_basic_constraints, "CA:FALSE");
  AddExtension(x, issuer, NID_subject_alt_name, names.c_str());
  AddExtension(x, issuer, NID_authority_key_identifier, "keyid:always");
  // Signed with the authority's key, not the server's own, so that a client trusting the
  // authority's PEM file can verify it.
  Sign(x, key_.get());
  return MakeServerContextWith(x, key.get());
}
