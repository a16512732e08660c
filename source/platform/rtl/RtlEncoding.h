// The platform's text encodings: `TEncoding` (text <-> bytes of one code
// page), its standard objects and the byte-order-mark detection.
//
// Code-page encodings convert through this system's own tables
// (platform/winapi/WinCodePages.h): single-byte pages turn a character they
// cannot hold into "?", UTF-8 replaces ill-formed bytes by U+FFFD. UTF-16
// (1200 little-endian, 1201 big-endian) is done here; a trailing odd byte
// decodes to U+FFFD. Conversions never fail on the data.
//
// Ownership: the standard objects (`Default`, `ANSI`, `ASCII`, `UTF8`,
// `Unicode`, `BigEndianUnicode`) live as long as the process and are never
// freed by callers; `GetEncoding` and `Clone` give a new object that the
// caller owns. Encoding objects hold no mutable state: any thread may use
// them.
//
// A class that derives an encoding overrides the protected pointer forms
// (`GetByteCount`, `GetBytes`, `GetCharCount`, `GetChars`), `GetMaxByteCount`,
// `GetMaxCharCount`, `GetPreamble`, `CodePage`, `EncodingName` and `Clone`;
// it should say `using TEncoding::GetBytes;` (and the same for the other
// three) so the public forms stay visible through the derived type.
#pragma once

#include <memory>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {

inline constexpr Word CP_UTF16LE = 1200;
inline constexpr Word CP_UTF16BE = 1201;

class TEncoding : public TObject {
 public:
  ~TEncoding() override;

  // Text -> bytes.
  TBytes GetBytes(StringView text) const;
  // `charCount` characters of `chars` from `charIndex`, written into `bytes`
  // from `byteIndex`; returns the number of bytes written. Indexes and counts
  // outside the arrays, or too little room in `bytes`, raise
  // EEncodingError.
  Integer GetBytes(StringView chars, Integer charIndex, Integer charCount, TBytes& bytes,
                   Integer byteIndex) const;
  Integer GetByteCount(StringView text) const;

  // Bytes -> text. A range outside `bytes` raises EEncodingError.
  String GetString(const TBytes& bytes) const;
  String GetString(const TBytes& bytes, Integer byteIndex, Integer byteCount) const;
  String GetString(std::string_view bytes) const;
  Integer GetCharCount(const TBytes& bytes) const;
  Integer GetCharCount(const TBytes& bytes, Integer byteIndex, Integer byteCount) const;

  // The most bytes `charCount` characters can take / the most characters
  // `byteCount` bytes can give.
  virtual Integer GetMaxByteCount(Integer charCount) const = 0;
  virtual Integer GetMaxCharCount(Integer byteCount) const = 0;
  // The byte-order mark this encoding writes and recognises (empty for the
  // 8-bit pages).
  virtual TBytes GetPreamble() const = 0;
  virtual Cardinal CodePage() const = 0;
  // "<code page padded to 6> (<description>)", e.g. "1250  (ANSI - Central Europe)".
  virtual String EncodingName() const = 0;
  virtual std::unique_ptr<TEncoding> Clone() const = 0;
  bool IsSingleByte() const { return fIsSingleByte; }

  // The standard objects (see the ownership note above). `Default` and `ANSI`
  // are code page 1250, the system's 8-bit page; `ASCII` is 20127.
  static TEncoding* Default();
  static TEncoding* ANSI();
  static TEncoding* ASCII();
  static TEncoding* UTF8();
  static TEncoding* Unicode();
  static TEncoding* BigEndianUnicode();
  static bool IsStandardEncoding(const TEncoding* encoding);

  // A new encoding for a code page: 1200, 1201, 65001 or any page that
  // WinCodePages knows; 0 means the ANSI page (1250). An unknown page raises
  // EEncodingError "Invalid code page".
  static std::unique_ptr<TEncoding> GetEncoding(Integer codePage);
  // The same by name ("windows-1250", "utf-8", "utf-16", "iso-8859-2",
  // "ibm852", "us-ascii", ...; case does not matter). An unknown name raises
  // EEncodingError "Invalid encoding name".
  static std::unique_ptr<TEncoding> GetEncoding(StringView encodingName);

  // Byte-order-mark detection. With `encoding` null: the UTF-8, UTF-16LE or
  // UTF-16BE mark at the start of `buffer` sets `encoding` to that standard
  // object and returns the mark's length; no mark sets `encoding` to
  // `defaultEncoding` and returns 0. With `encoding` given: returns the
  // length of its own preamble when the buffer starts with it, else 0
  // (`encoding` is left as it is).
  static Integer GetBufferEncoding(const TBytes& buffer, TEncoding*& encoding,
                                   TEncoding* defaultEncoding);
  static Integer GetBufferEncoding(const TBytes& buffer, TEncoding*& encoding) {
    return GetBufferEncoding(buffer, encoding, Default());
  }

  // Bytes of `source` decoded and encoded in `destination`; no byte-order
  // mark is added or removed.
  static TBytes Convert(const TEncoding& source, const TEncoding& destination,
                        const TBytes& bytes);
  static TBytes Convert(const TEncoding& source, const TEncoding& destination,
                        const TBytes& bytes, Integer startIndex, Integer count);

 protected:
  TEncoding() = default;

  // The conversions proper. `GetBytes` and `GetChars` return the number
  // written; they are given room for the counts the Get*Count forms gave.
  virtual Integer GetByteCount(const Char* chars, Integer charCount) const = 0;
  virtual Integer GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                           Integer byteCount) const = 0;
  virtual Integer GetCharCount(const Byte* bytes, Integer byteCount) const = 0;
  virtual Integer GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                           Integer charCount) const = 0;

  bool fIsSingleByte = false;
};

// An 8-bit code page of WinCodePages (single-byte pages and UTF-8).
class TMBCSEncoding : public TEncoding {
 public:
  // 0 means the ANSI page (1250); an unknown or non-8-bit page raises
  // EEncodingError "Invalid code page".
  explicit TMBCSEncoding(Integer codePage = 0);

  using TEncoding::GetByteCount;
  using TEncoding::GetBytes;
  using TEncoding::GetCharCount;

  Integer GetMaxByteCount(Integer charCount) const override;
  Integer GetMaxCharCount(Integer byteCount) const override;
  TBytes GetPreamble() const override;
  Cardinal CodePage() const override { return fCodePage; }
  String EncodingName() const override;
  std::unique_ptr<TEncoding> Clone() const override;

 protected:
  Integer GetByteCount(const Char* chars, Integer charCount) const override;
  Integer GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                   Integer byteCount) const override;
  Integer GetCharCount(const Byte* bytes, Integer byteCount) const override;
  Integer GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                   Integer charCount) const override;

  Word fCodePage;
};

// UTF-8 (65001); its preamble is EF BB BF.
class TUTF8Encoding : public TMBCSEncoding {
 public:
  TUTF8Encoding();
  TBytes GetPreamble() const override;
  std::unique_ptr<TEncoding> Clone() const override;
};

// UTF-16 little-endian (1200); preamble FF FE.
class TUnicodeEncoding : public TEncoding {
 public:
  TUnicodeEncoding() = default;

  using TEncoding::GetByteCount;
  using TEncoding::GetBytes;
  using TEncoding::GetCharCount;

  Integer GetMaxByteCount(Integer charCount) const override;
  Integer GetMaxCharCount(Integer byteCount) const override;
  TBytes GetPreamble() const override;
  Cardinal CodePage() const override { return CP_UTF16LE; }
  String EncodingName() const override;
  std::unique_ptr<TEncoding> Clone() const override;

 protected:
  Integer GetByteCount(const Char* chars, Integer charCount) const override;
  Integer GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                   Integer byteCount) const override;
  Integer GetCharCount(const Byte* bytes, Integer byteCount) const override;
  Integer GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                   Integer charCount) const override;
  virtual bool BigEndian() const { return false; }
};

// UTF-16 big-endian (1201); preamble FE FF.
class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
 public:
  TBigEndianUnicodeEncoding() = default;
  TBytes GetPreamble() const override;
  Cardinal CodePage() const override { return CP_UTF16BE; }
  String EncodingName() const override;
  std::unique_ptr<TEncoding> Clone() const override;

 protected:
  bool BigEndian() const override { return true; }
};

}  // namespace rtl
