// The platform's 8-bit string: bytes together with the code page they are
// written in.
//
// An `AnsiString` converts to and from the UTF-16 `String` through its code
// page (WinCodePages.h). Code page 0 (CP_ACP) given to any operation means
// `DefaultSystemCodePage`, the process-wide 8-bit code page, which this
// system keeps at 1250. Only 8-bit code pages can be carried: the
// single-byte pages and UTF-8 (65001); UTF-16 (1200, 1201) and unknown pages
// raise EEncodingError "Invalid code page". `RawByteString` is the same type,
// used where only the bytes matter.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// The code page assumed for 8-bit text that carries none of its own. Fixed at
// 1250 (the system's Central European page) whatever the machine uses.
extern Word DefaultSystemCodePage;

class AnsiString {
 public:
  // The empty string in `DefaultSystemCodePage`.
  AnsiString();
  // Takes the bytes as they are, tagged with `codePage`.
  explicit AnsiString(std::string bytes, Word codePage = 0);
  explicit AnsiString(std::string_view bytes, Word codePage = 0)
      : AnsiString(std::string(bytes), codePage) {}
  explicit AnsiString(const char* bytes, Word codePage = 0)
      : AnsiString(std::string(bytes ? bytes : ""), codePage) {}
  static AnsiString FromBytes(const TBytes& bytes, Word codePage = 0);

  // UTF-16 text in `codePage`; characters the page cannot hold become "?".
  static AnsiString FromString(StringView text, Word codePage = 0);
  // The text, decoded with the string's code page.
  String ToString() const;

  Word CodePage() const noexcept { return fCodePage; }
  const std::string& Bytes() const noexcept { return fBytes; }
  std::string_view View() const noexcept { return fBytes; }
  const char* c_str() const noexcept { return fBytes.c_str(); }
  TBytes ToBytes() const { return TBytes(fBytes.begin(), fBytes.end()); }
  size_t Length() const noexcept { return fBytes.size(); }
  bool IsEmpty() const noexcept { return fBytes.empty(); }
  // Byte at a zero-based index (unchecked, as std::string's operator[]).
  char operator[](size_t index) const { return fBytes[index]; }

  // The same text in another code page.
  AnsiString ConvertTo(Word codePage) const;
  // Retags the string; with `convert` the bytes are re-encoded so the text
  // stays the same, without it only the tag changes.
  void SetCodePage(Word codePage, bool convert = true);

  // Appends; text of another code page is converted into this one's first.
  AnsiString& operator+=(const AnsiString& other);
  friend AnsiString operator+(AnsiString a, const AnsiString& b) { return a += b; }

  // Same code page: the bytes decide (unsigned). Different code pages: the
  // decoded texts decide, by UTF-16 code units.
  friend bool operator==(const AnsiString& a, const AnsiString& b);
  friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b);

 private:
  std::string fBytes;
  Word fCodePage;
};

using RawByteString = AnsiString;

}  // namespace rtl
