// The system's cryptographic library (OpenSSL's libcrypto), loaded on its
// first use: digests, certificates and signed or encrypted messages are
// reached only by some paths, so a host that never gets there never maps
// the library. The only header that sees OpenSSL's declarations; included
// only by the units that call it (the digests and the certificate objects).
//
// `Crypto()` gives the table of the library's functions, the library opened
// on the first call (file "libcrypto.so.3", the environment variable
// PLAVEX_CRYPTO_LIBRARY names another); a missing library or function
// raises rtl::ELibraryError. OpenSSL's macros that call library functions
// (typed stacks, OPENSSL_free, BIO_get_mem_data) have their counterparts
// below.
#pragma once

#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/rtl/RtlLibrary.h"

namespace zt {

#define ZT_CRYPTO_FUNCTIONS(X)                                                                          \
  X(ASN1_INTEGER_cmp) X(ASN1_STRING_to_UTF8) X(ASN1_TIME_to_tm) X(BIO_ctrl) X(BIO_free_all) X(BIO_new)  \
  X(BIO_new_mem_buf) X(BIO_s_mem) X(CRYPTO_free) X(ERR_clear_error) X(ERR_error_string_n)              \
  X(ERR_get_error) X(ERR_peek_last_error) X(EVP_Digest) X(EVP_DigestFinal_ex) X(EVP_DigestInit_ex)     \
  X(EVP_DigestUpdate) X(EVP_MD_CTX_free) X(EVP_MD_CTX_new) X(EVP_PKEY_free) X(EVP_PKEY_get_base_id)    \
  X(EVP_des_ede3_cbc) X(EVP_md5) X(EVP_sha1) X(EVP_sha256) X(EVP_sha384) X(EVP_sha3_224)              \
  X(EVP_sha3_256) X(EVP_sha3_384) X(EVP_sha3_512) X(EVP_sha512) X(OBJ_obj2nid) X(OPENSSL_sk_free)     \
  X(OPENSSL_sk_new_null) X(OPENSSL_sk_num) X(OPENSSL_sk_push) X(OPENSSL_sk_value)                      \
  X(PEM_read_bio_PrivateKey) X(PEM_read_bio_X509_AUX) X(PEM_write_bio_PrivateKey) X(PEM_write_bio_X509) \
  X(X509_ALGOR_get0) X(X509_NAME_ENTRY_get_data) X(X509_NAME_cmp) X(X509_NAME_entry_count)             \
  X(X509_NAME_get_entry) X(X509_NAME_get_index_by_NID) X(X509_STORE_add_cert) X(X509_STORE_free)       \
  X(X509_STORE_new) X(X509_STORE_set_purpose) X(X509_alias_get0) X(X509_check_private_key) X(X509_free) \
  X(X509_get0_notAfter) X(X509_get0_notBefore) X(X509_get0_pubkey) X(X509_get0_serialNumber)           \
  X(X509_get_ext_d2i) X(X509_get_issuer_name) X(X509_get_subject_name) X(d2i_AutoPrivateKey)           \
  X(d2i_CMS_ContentInfo) X(d2i_X509) X(i2d_ASN1_INTEGER) X(i2d_CMS_ContentInfo) X(i2d_X509)            \
  X(CMS_ContentInfo_free) X(CMS_RecipientEncryptedKey_cert_cmp) X(CMS_RecipientInfo_kari_get0_reks)    \
  X(CMS_RecipientInfo_ktri_cert_cmp) X(CMS_RecipientInfo_type) X(CMS_SignerInfo_get0_algs)             \
  X(CMS_add1_signer) X(CMS_decrypt) X(CMS_encrypt) X(CMS_final) X(CMS_get0_RecipientInfos)              \
  X(CMS_get0_SignerInfos) X(CMS_get0_type) X(CMS_sign) X(CMS_verify) X(GENERAL_NAMES_free)

struct TCryptoApi {
  ZT_CRYPTO_FUNCTIONS(RTL_LIBRARY_FIELD)
  explicit TCryptoApi(rtl::TLazyLibrary& lib);
};

// The library's functions; opens the library on the first call.
const TCryptoApi& Crypto();

// Typed stacks (OpenSSL's sk_TYPE_... macros).
template <class TStack>
int SkNum(const TStack* stack) {
  return Crypto().OPENSSL_sk_num(reinterpret_cast<const OPENSSL_STACK*>(stack));
}
template <class T, class TStack>
T* SkValue(const TStack* stack, int index) {
  return static_cast<T*>(Crypto().OPENSSL_sk_value(reinterpret_cast<const OPENSSL_STACK*>(stack), index));
}
template <class TStack, class T>
int SkPush(TStack* stack, T* value) {
  return Crypto().OPENSSL_sk_push(reinterpret_cast<OPENSSL_STACK*>(stack), value);
}
template <class TStack>
TStack* SkNewNull() {
  return reinterpret_cast<TStack*>(Crypto().OPENSSL_sk_new_null());
}
template <class TStack>
void SkFree(TStack* stack) {
  Crypto().OPENSSL_sk_free(reinterpret_cast<OPENSSL_STACK*>(stack));
}

// OPENSSL_free.
inline void CryptoFree(void* p) { Crypto().CRYPTO_free(p, OPENSSL_FILE, OPENSSL_LINE); }
// BIO_get_mem_data.
inline long BioMemData(BIO* bio, char** data) { return Crypto().BIO_ctrl(bio, BIO_CTRL_INFO, 0, data); }

}  // namespace zt
