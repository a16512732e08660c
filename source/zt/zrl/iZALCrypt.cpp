// The scrambler, password text, the standard CRC-32 and the message digests.
// Digests come from the system's cryptographic library (EVP, loaded on
// first use: zt/zrl/uLibCrypto.h), whose types stay in this file.
#include "zt/zrl/iZALCrypt.h"

#include <string.h>

#include <array>
#include <atomic>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uLibCrypto.h"

namespace zt {

namespace {

// ---------------------------------------------------------------------------
// Scrambler constants: one atomic word, so a change is seen whole.

constexpr UInt64 Pack(const TZALCryptConstants& c) {
  return UInt64(c.Seed) | (UInt64(c.Multiplier) << 16) | (UInt64(c.Addend) << 32);
}
constexpr TZALCryptConstants Unpack(UInt64 v) {
  return TZALCryptConstants{Word(v), Word(v >> 16), Word(v >> 32)};
}

std::atomic<UInt64> gConstants{Pack(ZALCryptDefaultConstants)};

// Overwrites a buffer that held a secret.
void Wipe(TBytes& bytes) {
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

}  // namespace

TZALCryptConstants ZALCrypt::Constants() { return Unpack(gConstants.load()); }

void ZALCrypt::SetConstants(const TZALCryptConstants& constants) { gConstants.store(Pack(constants)); }

TBytes ZALCrypt::Encrypt(const TBytes& data) { return Encrypt(data, Constants()); }

TBytes ZALCrypt::Decrypt(const TBytes& data) { return Decrypt(data, Constants()); }

TBytes ZALCrypt::Encrypt(const TBytes& data, const TZALCryptConstants& constants) {
  const String lead = ZRLString::Random(1);
  TBytes out(data.size() + 1);
  Word state = constants.Seed;
  for (size_t i = 0; i < out.size(); ++i) {
    const Byte plain = i == 0 ? Byte(lead[0]) : data[i - 1];
    const Byte c = Byte(plain ^ (state >> 8));
    out[i] = c;
    state = Word((Cardinal(state) + c) * constants.Multiplier + constants.Addend);
  }
  return out;
}

TBytes ZALCrypt::Decrypt(const TBytes& data, const TZALCryptConstants& constants) {
  if (data.size() < 2) return {};
  TBytes out(data.size() - 1);
  Word state = constants.Seed;
  for (size_t i = 0; i < data.size(); ++i) {
    const Byte c = data[i];
    if (i > 0) out[i - 1] = Byte(c ^ (state >> 8));
    state = Word((Cardinal(state) + c) * constants.Multiplier + constants.Addend);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Password text

String ZALPassword::Scramble(StringView password) {
  TBytes plain = ZtAnsiEncoding->GetBytes(password);
  TBytes block = ZALCrypt::Encrypt(plain);
  Wipe(plain);
  block = ZRLBytes::Add(block, ZtAnsiEncoding->GetBytes(ZRLString::Random(4)));
  return ZRLBuffer::BinToHex(block);
}

String ZALPassword::Unscramble(StringView hexPassword) {
  TBytes bytes;
  ZRLBuffer::HexToBin(hexPassword, bytes);
  bytes = ZRLBytes::Copy(bytes, 0, ZRLBytes::Length(bytes) - 4);
  TBytes plain = ZALCrypt::Decrypt(bytes);
  String password = ZtAnsiEncoding->GetString(plain);
  Wipe(plain);
  return password;
}

bool ZALPassword::Verify(StringView scrambledPwd1, StringView scrambledPwd2) {
  return Unscramble(scrambledPwd1) == Unscramble(scrambledPwd2);
}

// ---------------------------------------------------------------------------
// CRC-32

namespace {

constexpr std::array<Cardinal, 256> MakeCrcTable() {
  std::array<Cardinal, 256> table{};
  for (Cardinal i = 0; i < 256; ++i) {
    Cardinal r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    table[i] = r;
  }
  return table;
}

constexpr std::array<Cardinal, 256> kCrcTable = MakeCrcTable();

Cardinal CrcRun(const void* buffer, Integer size, Cardinal reg) {
  const auto* p = static_cast<const Byte*>(buffer);
  if (!p || size <= 0) return reg;
  for (Integer i = 0; i < size; ++i) reg = (reg >> 8) ^ kCrcTable[(reg ^ p[i]) & 0xFF];
  return reg;
}

}  // namespace

Cardinal ZALCRC32::Calc(const void* buffer, Integer bufSize) {
  return ~CrcRun(buffer, bufSize, 0xFFFFFFFFu);
}

Cardinal ZALCRC32::Calc(const TBytes& buffer) {
  return Calc(buffer.data(), Integer(buffer.size()));
}

Cardinal ZALCRC32::Calc(StringView text) {
  // The code units as little-endian bytes, whatever the machine's order.
  Cardinal reg = 0xFFFFFFFFu;
  for (Char ch : text) {
    const Byte pair[2] = {Byte(ch), Byte(ch >> 8)};
    reg = CrcRun(pair, 2, reg);
  }
  return ~reg;
}

Cardinal ZALCRC32::CalcEx(const void* buffer, Integer bufSize, Cardinal start) {
  return CrcRun(buffer, bufSize, start);
}

Cardinal ZALCRC32::CalcSameAsPHP(const void* buffer, Integer bufSize, Cardinal start) {
  return ~CrcRun(buffer, bufSize, start);
}

// ---------------------------------------------------------------------------
// Digests

struct TZALDigestState {
  EVP_MD_CTX* Ctx = nullptr;
  ~TZALDigestState() { Crypto().EVP_MD_CTX_free(Ctx); }
};

void TZALDigestStateDeleter::operator()(TZALDigestState* state) const noexcept { delete state; }

void EZALShaHash::UnsupportedHashAlgorithm(Integer algorithm) {
  throw EZALShaHash(Format(SZALShaHashUnsupported, {algorithm}));
}

namespace {

[[noreturn]] void RaiseDigestFailure() {
  char text[256] = "unknown error";
  if (const unsigned long e = Crypto().ERR_get_error()) Crypto().ERR_error_string_n(e, text, sizeof text);
  Crypto().ERR_clear_error();
  throw EZALShaHash(Format(SZALShaHashFailed, {Utf8ToString(text)}));
}

void DigestInit(TZALDigestContext& context, const EVP_MD* md) {
  if (!context) context.reset(new TZALDigestState);
  if (!context->Ctx) context->Ctx = Crypto().EVP_MD_CTX_new();
  if (!context->Ctx || !md || Crypto().EVP_DigestInit_ex(context->Ctx, md, nullptr) != 1) RaiseDigestFailure();
}

void DigestUpdate(TZALDigestContext& context, const void* buffer, Integer count) {
  ZT_ASSERT_MSG(context && context->Ctx, u"Hash before Initialize");
  if (count <= 0) return;
  ZT_ASSERT_MSG(buffer != nullptr, u"Hash of a null buffer");
  if (Crypto().EVP_DigestUpdate(context->Ctx, buffer, size_t(count)) != 1) RaiseDigestFailure();
}

TBytes DigestFinal(TZALDigestContext& context) {
  ZT_ASSERT_MSG(context && context->Ctx, u"Finalize before Initialize");
  TBytes out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  if (Crypto().EVP_DigestFinal_ex(context->Ctx, out.data(), &n) != 1) RaiseDigestFailure();
  out.resize(n);
  context.reset();
  return out;
}

}  // namespace

void ZALShaHash::TSHA1Hash::Initialize() { DigestInit(fContext, Crypto().EVP_sha1()); }
void ZALShaHash::TSHA1Hash::Hash(const void* buffer, Integer count) { DigestUpdate(fContext, buffer, count); }
TBytes ZALShaHash::TSHA1Hash::Finalize() { return DigestFinal(fContext); }

void ZALShaHash::TSHA2Hash::Initialize() {
  const EVP_MD* md = fHashVersion == sha2_256   ? Crypto().EVP_sha256()
                     : fHashVersion == sha2_384 ? Crypto().EVP_sha384()
                                                : Crypto().EVP_sha512();
  DigestInit(fContext, md);
}
void ZALShaHash::TSHA2Hash::Hash(const void* buffer, Integer count) { DigestUpdate(fContext, buffer, count); }
TBytes ZALShaHash::TSHA2Hash::Finalize() { return DigestFinal(fContext); }

void ZALShaHash::TMD5Hash::Initialize() { DigestInit(fContext, Crypto().EVP_md5()); }
void ZALShaHash::TMD5Hash::Hash(const void* buffer, Integer count) { DigestUpdate(fContext, buffer, count); }
TBytes ZALShaHash::TMD5Hash::Finalize() { return DigestFinal(fContext); }

ZALShaHash::TSHA3Hash::TSHA3Hash(Integer hashLength) : fHashLength(hashLength) {
  ZT_ASSERT_MSG(hashLength == 28 || hashLength == 32 || hashLength == 48 || hashLength == 64,
                u"SHA-3 digest length must be 28, 32, 48 or 64");
}
void ZALShaHash::TSHA3Hash::Initialize() {
  const EVP_MD* md = fHashLength == 28   ? Crypto().EVP_sha3_224()
                     : fHashLength == 32 ? Crypto().EVP_sha3_256()
                     : fHashLength == 48 ? Crypto().EVP_sha3_384()
                                         : Crypto().EVP_sha3_512();
  DigestInit(fContext, md);
}
void ZALShaHash::TSHA3Hash::Hash(const void* buffer, Integer count) { DigestUpdate(fContext, buffer, count); }
TBytes ZALShaHash::TSHA3Hash::Finalize() { return DigestFinal(fContext); }

std::unique_ptr<ZALShaHash::TSHAHash> ZALShaHash::CreateHash(TShaHashAlgoritm algorithm) {
  switch (algorithm) {
    case aSHA1: return std::make_unique<TSHA1Hash>();
    case aSHA256: return std::make_unique<TSHA2Hash>(sha2_256);
    case aSHA384: return std::make_unique<TSHA2Hash>(sha2_384);
    case aSHA512: return std::make_unique<TSHA2Hash>(sha2_512);
    case aMD5: return std::make_unique<TMD5Hash>();
    case aSHA3_224: return std::make_unique<TSHA3Hash>(28);
    case aSHA3_256: return std::make_unique<TSHA3Hash>(32);
    case aSHA3_384: return std::make_unique<TSHA3Hash>(48);
    case aSHA3_512: return std::make_unique<TSHA3Hash>(64);
    default: EZALShaHash::UnsupportedHashAlgorithm(Integer(algorithm));
  }
}

TBytes ZALShaHash::HashOfBytes(const TBytes& bytes, TShaHashAlgoritm algorithm) {
  const auto hash = CreateHash(algorithm);
  hash->Initialize();
  hash->Hash(bytes.data(), Integer(bytes.size()));
  return hash->Finalize();
}

TBytes ZALShaHash::HashOfStream(TStream* stream, TShaHashAlgoritm algorithm) {
  ZT_ASSERT(stream != nullptr);
  const auto hash = CreateHash(algorithm);
  hash->Initialize();
  const Integer blockSize = BlockSize();
  TBytes buffer = TBytes(size_t(blockSize));
  stream->SetPosition(0);
  Integer n = 0;
  do {
    n = stream->Read(buffer.data(), blockSize);
    hash->Hash(buffer.data(), n);
  } while (n >= blockSize);
  return hash->Finalize();
}

TBytes ZALShaHash::HashOfString(StringView text, TShaHashAlgoritm algorithm) {
  return HashOfBytes(ZtAnsiEncoding->GetBytes(text), algorithm);
}

}  // namespace zt
