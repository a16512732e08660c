// Byte buffers: hexadecimal text of bytes and back (`ZRLBuffer`), and the
// byte-array toolbox (`ZRLBytes`).
//
// Hexadecimal text has two digits per byte, most significant first;
// produced in upper case, read in either case.
#pragma once

#include <initializer_list>
#include <span>

#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlVariant.h"

namespace zt {

inline constexpr char16_t SZRLHexBufferSize[] =
    u"Výstupný buffer nie je kompatibilný. Očakáva sa %d bajtov, ale je %d.";
inline constexpr char16_t SZRLHexInvalidChars[] = u"Reťazec obsahuje neplatné hexadecimálne znaky.";
inline constexpr char16_t SZRLHexCardinalRange[] = u"Zakódované číslo má väčší rozsah ako cardinal.";
inline constexpr char16_t SZRLBytesCopyNil[] = u"Cannot copy nil data!";

struct ZRLBuffer {
  ZRLBuffer() = delete;

  RTL_DECLARE_EXCEPTION(EHexadecimalConversion, Exception)

  static String BinToHex(const void* memory, Integer size);
  static String BinToHex(const TBytes& bytes);
  // The text's UTF-16LE bytes: 4 digits per character, low byte first.
  static String BinToHex(StringView text);
  static String BinToHex(const AnsiString& text);

  // Fills `size` bytes at `memory` from `hex`. `size` must be length(hex)
  // div 2, else EHexadecimalConversion "Výstupný buffer nie je kompatibilný.
  // Očakáva sa %d bajtov, ale je %d." and nothing is written. Conversion
  // stops at the first pair that is not two hexadecimal digits; when that
  // leaves bytes unfilled, EHexadecimalConversion "Reťazec obsahuje neplatné
  // hexadecimálne znaky." (the bytes before the bad pair are written). A
  // trailing odd digit is ignored.
  static void HexToBin(StringView hex, void* memory, Integer size);
  static void HexToBin(const AnsiString& hex, void* memory, Integer size);
  // Into a byte array sized length(hex) div 2; the same errors.
  static void HexToBin(StringView hex, TBytes& bytes);
  static void HexToBin(const AnsiString& hex, AnsiString& bytes);
  // The bytes read as UTF-16LE text.
  static void HexToBin(StringView hex, String& text);
  // The bytes as a little-endian number (first byte least significant; no
  // bytes give 0); more than 4 bytes raise EHexadecimalConversion
  // "Zakódované číslo má väčší rozsah ako cardinal.".
  static void HexToBin(StringView hex, Cardinal& value);
};

struct ZRLBytes {
  ZRLBytes() = delete;

  RTL_DECLARE_EXCEPTION(EZRLBytes, Exception)

  static Integer Length(const TBytes& bytes) { return Integer(bytes.size()); }
  static Integer Length(std::initializer_list<Byte> bytes) { return Integer(bytes.size()); }
  static void SetLength(TBytes& bytes, Integer length) { bytes.resize(size_t(std::max(length, 0))); }

  // a followed by b.
  static TBytes Add(const TBytes& a, const TBytes& b);
  // All arrays, in order, into `result` (which is also returned).
  static TBytes AdRange(TBytes& result, std::initializer_list<TBytes> arrays);

  static TBytes Copy(const TBytes& bytes) { return bytes; }
  // Clamped: a start below 0 counts as 0, beyond the end as the end; a
  // negative length as 0; a length past the end is cut.
  static TBytes Copy(const TBytes& bytes, Integer start, Integer length);
  // `size` bytes at `memory` (a negative size counts as 0). A null `memory`
  // with a size above 0 raises EZRLBytes "Cannot copy nil data!".
  static TBytes Copy(const void* memory, Integer size);
  static TBytes Left(const TBytes& bytes, Integer n) { return Copy(bytes, 0, n); }
  static TBytes Right(const TBytes& bytes, Integer n);
  // `count` copies one after another (empty for count <= 0).
  static TBytes Dupe(const TBytes& bytes, Integer count);

  // 0-based offset of the first occurrence of `sub`, -1 when absent (an
  // empty `sub` is never found).
  static Integer Pos(const TBytes& sub, const TBytes& bytes);
  // Every occurrence of `from`, left to right without overlap, replaced by
  // `to`; an empty `from` replaces nothing.
  static TBytes ReplaceBytes(const TBytes& source, const TBytes& from, const TBytes& to);

  static bool Compare(const TBytes& a, const TBytes& b) { return a == b; }
  static bool Compare(const TBytes& a, std::initializer_list<Byte> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

  // n bytes from the process-wide pseudo-random generator, each 0..254.
  static TBytes Random(Integer n);
  // The 8 bytes of a pointer value, least significant first; empty for null.
  static TBytes PointerToBytes(const void* pointer);
  // A variant holding a zero-based array of the bytes.
  static Variant ToVariant(const TBytes& bytes) { return Variant::FromBytes(bytes); }
};

}  // namespace zt
