// A table-driven single-byte encoding: bytes 0-127 are the characters
// U+0000-U+007F, bytes 128-255 come from a 128-character table that a
// subclass supplies (`GetCharTable`).
//
// Encoding writes exactly one byte per UTF-16 code unit. A character the
// table does not hold is written as its best fit (rtl::BestFitChar: „ as ",
// – as -, ő as o) when it has one, else as the low 8 bits of
// `GetUnmappedByte`, which is "?" here: the character's own low byte would
// silently turn, say, U+0150 into "P". Decoding never fails. No byte-order
// mark.
#pragma once

#include <array>
#include <mutex>

#include "platform/rtl/RtlEncoding.h"

namespace zt {

class TZtCustomEncoding : public TEncoding {
 public:
  using TEncoding::GetByteCount;
  using TEncoding::GetBytes;
  using TEncoding::GetCharCount;

  using TCharTable = std::array<Char, 128>;

  Integer GetMaxByteCount(Integer charCount) const override { return charCount; }
  Integer GetMaxCharCount(Integer byteCount) const override { return byteCount; }
  TBytes GetPreamble() const override { return {}; }

  // The characters of bytes 128-255, in byte order.
  virtual const TCharTable& GetCharTable() const = 0;
  // The value whose low 8 bits are stored for a character without a byte.
  virtual Char GetUnmappedByte(Char ch) const;

 protected:
  TZtCustomEncoding();

  Integer GetByteCount(const Char* chars, Integer charCount) const override;
  Integer GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                   Integer byteCount) const override;
  Integer GetCharCount(const Byte* bytes, Integer byteCount) const override;
  Integer GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                   Integer charCount) const override;

 private:
  struct TReverseEntry {
    Char Ch;
    Byte Value;
  };
  // The table sorted by character (the lower byte first among equal ones);
  // built on first use, as `GetCharTable` is virtual.
  const std::array<TReverseEntry, 128>& Reverse() const;

  mutable std::once_flag fReverseOnce;
  mutable std::array<TReverseEntry, 128> fReverse{};
};

}  // namespace zt
