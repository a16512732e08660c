/*
 * Ties the lazily opened library to one process-wide function table, whose constructor resolves
 * every function listed in ZT_CRYPTO_FUNCTIONS.
 */
#include "zt/zrl/uLibCrypto.h"

namespace zt {

namespace {
rtl::TLazyLibrary gCryptoLibrary("libcrypto.so.3", "PLAVEX_CRYPTO_LIBRARY");
rtl::TLazyApi<TCryptoApi> gCrypto(gCryptoLibrary);
}  // namespace

TCryptoApi::TCryptoApi(rtl::TLazyLibrary& lib) { ZT_CRYPTO_FUNCTIONS(RTL_LIBRARY_RESOLVE) }

const TCryptoApi& Crypto() { return gCrypto.Get(); }

}  // namespace zt
