// Test helpers for the certificate stores: keys and certificates made at
// run time (a small CA, leaves, self-signed certificates), as PEM bytes.
// Nothing here is kept on disk beyond the test's scratch folder.
#pragma once

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace crypttest {

struct PKeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, PKeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

inline Key NewKey() { return Key(EVP_RSA_gen(2048)); }

struct CertSpec {
  // Name parts in order: ("CN", "..."), ("O", "..."), ...
  std::vector<std::pair<std::string, std::string>> Subject;
  std::vector<unsigned char> Serial{0x01};
  std::string NotBefore = "20240115103000Z";
  std::string NotAfter = "20301231235959Z";
  bool Ca = false;
  std::string SanEmail;  // a subject alternative name, when not empty
};

// A certificate of `key`, signed by `issuerKey` under `issuer`'s name (itself
// when no issuer is given). Name parts go in as UTF-8 without the usual
// length limits.
inline Cert MakeCert(const CertSpec& spec, EVP_PKEY* key, X509* issuer = nullptr, EVP_PKEY* issuerKey = nullptr) {
  Cert x(X509_new());
  X509_set_version(x.get(), 2);
  BIGNUM* bn = BN_bin2bn(spec.Serial.data(), int(spec.Serial.size()), nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
  BN_free(bn);
  ASN1_TIME_set_string_X509(X509_getm_notBefore(x.get()), spec.NotBefore.c_str());
  ASN1_TIME_set_string_X509(X509_getm_notAfter(x.get()), spec.NotAfter.c_str());
  X509_set_pubkey(x.get(), key);
  X509_NAME* name = X509_get_subject_name(x.get());
  for (const auto& [field, value] : spec.Subject)
    X509_NAME_add_entry_by_txt(name, field.c_str(), V_ASN1_UTF8STRING,
                               reinterpret_cast<const unsigned char*>(value.data()), int(value.size()), -1, 0);
  X509_set_issuer_name(x.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer ? issuer : x.get(), x.get(), nullptr, nullptr, 0);
  auto addExt = [&](int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(x.get(), ext, -1);
    X509_EXTENSION_free(ext);
  };
  if (spec.Ca) {
    addExt(NID_basic_constraints, "critical,CA:TRUE");
    addExt(NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  if (!spec.SanEmail.empty()) addExt(NID_subject_alt_name, ("email:" + spec.SanEmail).c_str());
  X509_sign(x.get(), issuerKey ? issuerKey : key, EVP_sha256());
  return x;
}

inline rtl::TBytes FromBio(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  rtl::TBytes out(data, data + n);
  BIO_free(bio);
  return out;
}

inline rtl::TBytes CertPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  return FromBio(bio);
}

inline rtl::TBytes CertDer(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  i2d_X509_bio(bio, cert);
  return FromBio(bio);
}

inline rtl::TBytes KeyPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  return FromBio(bio);
}

// The keys every test shares (RSA key generation is slow), made on first use.
struct Keys {
  Key Ca = NewKey();
  Key Leaf = NewKey();
  Key Self = NewKey();
  Key Other = NewKey();
  static Keys& Get() {
    static Keys keys;
    return keys;
  }
};

}  // namespace crypttest
