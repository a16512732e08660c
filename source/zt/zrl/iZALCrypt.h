// The framework's small cryptographic tools: `ZALCrypt`, a byte scrambler
// that hides short secrets in stored settings; `ZALPassword`, password text
// through that scrambler; `ZALCRC32`, the standard (zip, PNG) CRC-32; and
// `ZALShaHash`, message digests (MD5, SHA-1, SHA-2, SHA-3).
//
// The scrambler hides data from casual reading only: it is no cipher and
// carries no key of the user's. Its three 16-bit constants are a process
// setting (`ZALCrypt::SetConstants`) whose default is the built-in value;
// text scrambled under other constants unscrambles to garbage, never to an
// error. Nothing here logs or keeps the data it is given.
//
// All operations are static and stateless apart from that setting and may
// run on any thread at once.
#pragma once

#include <memory>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TStream;
}

namespace zt {

// ---------------------------------------------------------------------------
// Scrambler

// The scrambler's state starts at `Seed`; after each byte c it becomes
// (state + c) * Multiplier + Addend, modulo 65536.
struct TZALCryptConstants {
  Word Seed = 0;
  Word Multiplier = 0;
  Word Addend = 0;
  friend constexpr bool operator==(const TZALCryptConstants&, const TZALCryptConstants&) = default;
};

// The built-in constants. Stored scrambled text depends on them: never change.
inline constexpr TZALCryptConstants ZALCryptDefaultConstants{0x3A7D, 0x5B1F, 0x8E35};

struct ZALCrypt {
  ZALCrypt() = delete;

  // The constants in force for this process (the built-in ones unless
  // overridden).
  static TZALCryptConstants Constants();
  // Overrides the constants for this process, e.g. to read text scrambled by
  // an installation configured with other values.
  static void SetConstants(const TZALCryptConstants& constants);
  static void ResetConstants() { SetConstants(ZALCryptDefaultConstants); }

  // A random lead byte (one of "0"-"9", "A"-"Z") followed by the data,
  // scrambled: data length + 1 bytes.
  static TBytes Encrypt(const TBytes& data);
  // The data of a scrambled block (the lead byte dropped): length - 1 bytes;
  // empty for an empty or one-byte block.
  static TBytes Decrypt(const TBytes& data);
  // The same under explicit constants.
  static TBytes Encrypt(const TBytes& data, const TZALCryptConstants& constants);
  static TBytes Decrypt(const TBytes& data, const TZALCryptConstants& constants);
};

struct ZALPassword {
  ZALPassword() = delete;

  // Upper-case hexadecimal text of the scrambled code-page-1250 bytes of the
  // password followed by 4 random padding bytes: 2 * (bytes + 5) digits.
  static String Scramble(StringView password);
  // The password back. A character that is no hexadecimal digit raises the
  // hexadecimal conversion's error (ZRLBuffer::EHexadecimalConversion); a
  // text of fewer than 10 digits gives "".
  static String Unscramble(StringView hexPassword);
  // Both texts unscramble to the same password (case-sensitive).
  static bool Verify(StringView scrambledPwd1, StringView scrambledPwd2);
};

// ---------------------------------------------------------------------------
// CRC-32: the reflected CRC-32 of zip and PNG (polynomial 0x04C11DB7 worked
// in its reflected form 0xEDB88320). Not the framework's own CRC of
// iJclCrc32.h.

struct ZALCRC32 {
  ZALCRC32() = delete;

  // Register started at 0xFFFFFFFF and inverted at the end: "123456789"
  // gives 0xCBF43926, as zlib's crc32. A negative size counts as 0, a null
  // buffer as empty.
  static Cardinal Calc(const void* buffer, Integer bufSize);
  static Cardinal Calc(const TBytes& buffer);
  // Over the UTF-16 code units, low byte first, no terminator.
  static Cardinal Calc(StringView text);
  // The raw register after the bytes, started at `start`, no inversion:
  // feed a long input piece by piece from 0xFFFFFFFF and invert the end.
  static Cardinal CalcEx(const void* buffer, Integer bufSize, Cardinal start);
  // not CalcEx(buffer, bufSize, start); equals Calc for start 0xFFFFFFFF.
  static Cardinal CalcSameAsPHP(const void* buffer, Integer bufSize, Cardinal start);
};

// ---------------------------------------------------------------------------
// Digests

enum TShaHashAlgoritm : Byte {
  aSHA1,
  aSHA256,
  aSHA384,
  aSHA512,
  aMD5,
  aSHA3_224,
  aSHA3_256,
  aSHA3_384,
  aSHA3_512,
  aHMAC_SHA256,  // no digest object: refused
  aHMAC_SHA512,  // no digest object: refused
};

inline constexpr char16_t SZALShaHashUnsupported[] = u"Nepodporovaný algoritmus(%d)";
inline constexpr char16_t SZALShaHashFailed[] = u"Výpočet hašu zlyhal: %s";

class EZALShaHash : public Exception {
  RTL_EXCEPTION_BODY(EZALShaHash, Exception)
  // Raises EZALShaHash "Nepodporovaný algoritmus(%d)" with the ordinal.
  [[noreturn]] static void UnsupportedHashAlgorithm(Integer algorithm);
};

// The running state of one digest; defined by the implementation.
struct TZALDigestState;
struct TZALDigestStateDeleter {
  void operator()(TZALDigestState* state) const noexcept;
};
using TZALDigestContext = std::unique_ptr<TZALDigestState, TZALDigestStateDeleter>;

struct ZALShaHash {
  ZALShaHash() = delete;

  // A digest in progress: Initialize, Hash any number of times, Finalize.
  // Hash or Finalize without Initialize is an assertion failure; a failure
  // of the digest library raises EZALShaHash "Výpočet hašu zlyhal: %s".
  class TSHAHash : public TObject {
   public:
    virtual void Initialize() = 0;
    // A negative count counts as 0; a null buffer with a positive count is
    // an assertion failure.
    virtual void Hash(const void* buffer, Integer count) = 0;
    virtual TBytes Finalize() = 0;
  };

  // SHA-1, 20 bytes.
  class TSHA1Hash : public TSHAHash {
   public:
    void Initialize() override;
    void Hash(const void* buffer, Integer count) override;
    TBytes Finalize() override;

   private:
    TZALDigestContext fContext;
  };

  enum TSHA2Version : Byte { sha2_256, sha2_384, sha2_512 };

  // SHA-256, SHA-384 or SHA-512: 32, 48 or 64 bytes.
  class TSHA2Hash : public TSHAHash {
   public:
    explicit TSHA2Hash(TSHA2Version hashVersion) : fHashVersion(hashVersion) {}
    void Initialize() override;
    void Hash(const void* buffer, Integer count) override;
    TBytes Finalize() override;

   private:
    TSHA2Version fHashVersion;
    TZALDigestContext fContext;
  };

  // MD5, 16 bytes.
  class TMD5Hash : public TSHAHash {
   public:
    void Initialize() override;
    void Hash(const void* buffer, Integer count) override;
    TBytes Finalize() override;

   private:
    TZALDigestContext fContext;
  };

  // SHA3-224/256/384/512 by digest length 28, 32, 48 or 64 (another length
  // is an assertion failure).
  class TSHA3Hash : public TSHAHash {
   public:
    explicit TSHA3Hash(Integer hashLength);
    void Initialize() override;
    void Hash(const void* buffer, Integer count) override;
    TBytes Finalize() override;

   private:
    Integer fHashLength;
    TZALDigestContext fContext;
  };

  // A new digest object for the algorithm, owned by the caller; aHMAC_*
  // and values out of range raise EZALShaHash "Nepodporovaný
  // algoritmus(%d)".
  static std::unique_ptr<TSHAHash> CreateHash(TShaHashAlgoritm algorithm);

  static TBytes HashOfBytes(const TBytes& bytes, TShaHashAlgoritm algorithm);
  // The whole stream from position 0 (wherever it stood), read in blocks of
  // BlockSize() until a read returns less; the position ends at the end.
  // A null stream is an assertion failure.
  static TBytes HashOfStream(TStream* stream, TShaHashAlgoritm algorithm);
  // Over the code-page-1250 bytes of the text.
  static TBytes HashOfString(StringView text, TShaHashAlgoritm algorithm);

  static constexpr Integer BlockSize() { return 65536; }
};

}  // namespace zt
