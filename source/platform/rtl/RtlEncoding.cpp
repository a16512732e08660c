// The platform's encodings: the range-checked public forms of `TEncoding`,
// the code-page encodings over WinCodePages and UTF-16 in both byte orders.
#include "platform/rtl/RtlEncoding.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/winapi/WinCodePages.h"

namespace rtl {

namespace {

// Shared exit for the range checks: puts the offending number into the message and throws, so
// callers need no return after it.
[[noreturn]] void RangeError(const char16_t* message, Integer value) {
  throw EEncodingError(Format(message, {value}));
}

// Checks that [index, index + count) lies within `size` items.
void CheckRange(Integer index, Integer count, size_t size, const char16_t* indexMessage) {
  // An index equal to `size` passes, which allows an empty range at the very end. This test must
  // come first: it guarantees that `size - size_t(index)` below cannot wrap around.
  if (index < 0 || size_t(index) > size) RangeError(indexMessage, index);
  // Compares with the room left instead of adding index and count, so a huge count cannot
  // overflow. With 5 items and index 3, a count of 2 passes and a count of 3 raises.
  if (count < 0 || size_t(count) > size - size_t(index)) RangeError(SInvalidCharCount, count);
}

// A page that is not listed gives an empty text, so its encoding name ends in empty parentheses.
const char* DescriptionOf(Cardinal codePage) {
  switch (codePage) {
    case 1250: return "ANSI - Central Europe";
    case 28591: return "ISO 8859-1 Latin I";
    case 28592: return "ISO 8859-2 Central Europe";
    case 852: return "OEM - Latin II";
    case 895: return "Kamenicky";
    case 20127: return "US-ASCII";
    case 65001: return "UTF-8";
    case 1200: return "Unicode";
    case 1201: return "Unicode - Big-Endian";
    default: return "";
  }
}

struct NamedPage {
  const char16_t* Name;
  Integer CodePage;
};

// The encoding names the operating system answers to (compared without case).
const NamedPage kEncodingNames[] = {
    {u"windows-1250", 1250}, {u"cp1250", 1250},       {u"x-cp1250", 1250},
    {u"utf-8", 65001},       {u"utf8", 65001},        {u"utf-16", 1200},
    {u"utf-16le", 1200},     {u"unicode", 1200},      {u"utf-16be", 1201},
    {u"unicodefffe", 1201},  {u"iso-8859-1", 28591},  {u"latin1", 28591},
    {u"iso-8859-2", 28592},  {u"latin2", 28592},      {u"ibm852", 852},
    {u"cp852", 852},         {u"us-ascii", 20127},    {u"ascii", 20127},
};

// "<code page left-aligned in a field of 6> (<description>)", as
// "1250  (ANSI - Central Europe)".
String NameOf(Cardinal codePage, const char* description) {
  // The number is padded to at least 6 characters: 852 gets three spaces, as in "852   (OEM -
  // Latin II)", and 65001 gets one.
  String s = S(std::to_string(codePage));
  while (s.size() < 6) s += u' ';
  s += u'(';
  s += S(description);
  s += u')';
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// TEncoding

TEncoding::~TEncoding() = default;

// Sizes the buffer first, lets the virtual pointer form fill it, then cuts it to the count really
// written. UTF-16 encodings leave `fIsSingleByte` false, so two characters are counted as 4 bytes
// here.
TBytes TEncoding::GetBytes(StringView text) const {
  const Integer n = Integer(text.size());
  if (n == 0) return {};
  // A single-byte page needs at most one byte per character: skip counting.
  TBytes out(size_t(fIsSingleByte ? n : GetByteCount(text.data(), n)));
  const Integer written = GetBytes(text.data(), n, out.data(), Integer(out.size()));
  out.resize(size_t(written));
  return out;
}

// Writes into the caller's array as it stands; `bytes` is never resized. All checks come before
// the conversion, so a call that raises leaves the array unchanged.
Integer TEncoding::GetBytes(StringView chars, Integer charIndex, Integer charCount, TBytes& bytes,
                            Integer byteIndex) const {
  CheckRange(charIndex, charCount, chars.size(), SCharIndexOutOfBounds);
  // An index equal to the array's size is accepted here; it fails further down only if there is
  // something to write.
  if (byteIndex < 0 || size_t(byteIndex) > bytes.size())
    RangeError(SInvalidDestinationIndex, byteIndex);
  // Comes after the index checks, so bad indexes raise even when no characters are asked for.
  if (charCount == 0) return 0;
  const Char* p = chars.data() + charIndex;
  const Integer need = GetByteCount(p, charCount);
  // With 10 bytes and `byteIndex` 8, a text needing 3 bytes raises because only 2 are left. The
  // subtraction cannot wrap, since `byteIndex` was checked above.
  if (size_t(need) > bytes.size() - size_t(byteIndex))
    throw EEncodingError(SInvalidDestinationArray);
  return GetBytes(p, charCount, bytes.data() + byteIndex, need);
}

Integer TEncoding::GetByteCount(StringView text) const {
  return text.empty() ? 0 : GetByteCount(text.data(), Integer(text.size()));
}

// The other `GetString` forms end up here. The bytes are counted, then converted, and a leading
// byte-order mark is not skipped: a caller who wants it left out passes the length from
// `GetBufferEncoding` as the start index of the ranged form.
String TEncoding::GetString(std::string_view bytes) const {
  const Integer n = Integer(bytes.size());
  if (n == 0) return {};
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  String out(size_t(GetCharCount(p, n)), Char(0));
  const Integer written = GetChars(p, n, out.data(), Integer(out.size()));
  out.resize(size_t(written));
  return out;
}

String TEncoding::GetString(const TBytes& bytes) const {
  return GetString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

String TEncoding::GetString(const TBytes& bytes, Integer byteIndex, Integer byteCount) const {
  // Must precede the pointer arithmetic below, which is valid only for an index inside the array
  // or at its end.
  CheckRange(byteIndex, byteCount, bytes.size(), SByteIndexOutOfBounds);
  return GetString(std::string_view(reinterpret_cast<const char*>(bytes.data()) + byteIndex,
                                    size_t(byteCount)));
}

Integer TEncoding::GetCharCount(const TBytes& bytes) const {
  return bytes.empty() ? 0 : GetCharCount(bytes.data(), Integer(bytes.size()));
}

Integer TEncoding::GetCharCount(const TBytes& bytes, Integer byteIndex, Integer byteCount) const {
  CheckRange(byteIndex, byteCount, bytes.size(), SByteIndexOutOfBounds);
  return byteCount == 0 ? 0 : GetCharCount(bytes.data() + byteIndex, byteCount);
}

// Built on the first call and then shared; C++ makes the initialisation of a local static
// thread-safe. Each call returns the same address, which `IsStandardEncoding` relies on.
TEncoding* TEncoding::ANSI() {
  static TMBCSEncoding encoding(GetACP());
  return &encoding;
}

TEncoding* TEncoding::Default() { return ANSI(); }

TEncoding* TEncoding::ASCII() {
  static TMBCSEncoding encoding(20127);
  return &encoding;
}

TEncoding* TEncoding::UTF8() {
  static TUTF8Encoding encoding;
  return &encoding;
}

TEncoding* TEncoding::Unicode() {
  static TUnicodeEncoding encoding;
  return &encoding;
}

TEncoding* TEncoding::BigEndianUnicode() {
  static TBigEndianUnicodeEncoding encoding;
  return &encoding;
}

// Compares addresses, not code pages: an object from `Clone` or `GetEncoding` is not standard even
// if it has the same page. Null gives false.
bool TEncoding::IsStandardEncoding(const TEncoding* encoding) {
  return encoding && (encoding == ANSI() || encoding == ASCII() || encoding == UTF8() ||
                      encoding == Unicode() || encoding == BigEndianUnicode());
}

// UTF-8 has its own case because a plain `TMBCSEncoding` for that page would have an empty
// preamble. Page 0 and unsupported pages reach the default case, where the constructor resolves or
// rejects them.
std::unique_ptr<TEncoding> TEncoding::GetEncoding(Integer codePage) {
  switch (codePage) {
    case CP_UTF16LE: return std::make_unique<TUnicodeEncoding>();
    case CP_UTF16BE: return std::make_unique<TBigEndianUnicodeEncoding>();
    case CP_UTF8: return std::make_unique<TUTF8Encoding>();
    default: return std::make_unique<TMBCSEncoding>(codePage);
  }
}

// Only the names in the table are found; a code page written as digits is not parsed and raises.
std::unique_ptr<TEncoding> TEncoding::GetEncoding(StringView encodingName) {
  for (const auto& entry : kEncodingNames)
    if (SameText(entry.Name, encodingName)) return GetEncoding(entry.CodePage);
  throw EEncodingError(SInvalidEncodingName);
}

Integer TEncoding::GetBufferEncoding(const TBytes& buffer, TEncoding*& encoding,
                                     TEncoding* defaultEncoding) {
  auto startsWith = [&buffer](const TBytes& preamble) {
    // An empty preamble counts as no match, and the size test keeps the comparison inside a buffer
    // shorter than the mark.
    return !preamble.empty() && buffer.size() >= preamble.size() &&
           std::memcmp(buffer.data(), preamble.data(), preamble.size()) == 0;
  };
  // `encoding` is both input and output, so a variable reused for a second buffer must be set back
  // to null first, or only the earlier encoding's mark is looked for.
  if (encoding) {
    const TBytes preamble = encoding->GetPreamble();
    return startsWith(preamble) ? Integer(preamble.size()) : 0;
  }
  // The three marks differ in their first byte (EF, FF, FE), so at most one can match and the
  // order does not affect the result.
  for (TEncoding* candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
    const TBytes preamble = candidate->GetPreamble();
    if (startsWith(preamble)) {
      encoding = candidate;
      return Integer(preamble.size());
    }
  }
  encoding = defaultEncoding;
  return 0;
}

// Goes through UTF-16 text, so the result can hold only what both encodings can express.
TBytes TEncoding::Convert(const TEncoding& source, const TEncoding& destination,
                          const TBytes& bytes) {
  return destination.GetBytes(source.GetString(bytes));
}

TBytes TEncoding::Convert(const TEncoding& source, const TEncoding& destination,
                          const TBytes& bytes, Integer startIndex, Integer count) {
  return destination.GetBytes(source.GetString(bytes, startIndex, count));
}

// ---------------------------------------------------------------------------
// TMBCSEncoding

TMBCSEncoding::TMBCSEncoding(Integer codePage) {
  // Must come before the range check, which would reject 0.
  if (codePage == CP_ACP) codePage = GetACP();
  // The range is tested before narrowing to `Word`: 66786 would otherwise wrap to 1250 and be
  // taken for a valid page.
  if (codePage <= 0 || codePage > 0xFFFF || !IsCodePageSupported(Word(codePage)))
    throw EEncodingError(SInvalidCodePage);
  fCodePage = Word(codePage);
  // `GetBytes` and `GetMaxByteCount` use this flag to assume one byte per character.
  fIsSingleByte = IsSingleByteCodePage(fCodePage);
}

Integer TMBCSEncoding::GetMaxByteCount(Integer charCount) const {
  // UTF-8 takes at most 3 bytes per UTF-16 code unit (4 per surrogate pair).
  return fIsSingleByte ? charCount : charCount * 3;
}

// No byte gives more than one UTF-16 unit: a 4-byte UTF-8 sequence, for instance, becomes a
// surrogate pair, 2 units.
Integer TMBCSEncoding::GetMaxCharCount(Integer byteCount) const { return byteCount; }

TBytes TMBCSEncoding::GetPreamble() const { return {}; }

String TMBCSEncoding::EncodingName() const { return NameOf(fCodePage, DescriptionOf(fCodePage)); }

std::unique_ptr<TEncoding> TMBCSEncoding::Clone() const {
  return std::make_unique<TMBCSEncoding>(fCodePage);
}

// The null buffer of size 0 asks for the required length only; nothing is written.
Integer TMBCSEncoding::GetByteCount(const Char* chars, Integer charCount) const {
  return Integer(WideCharToMultiByte(fCodePage, StringView(chars, size_t(charCount)), nullptr, 0));
}

Integer TMBCSEncoding::GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                                Integer byteCount) const {
  return Integer(WideCharToMultiByte(fCodePage, StringView(chars, size_t(charCount)),
                                     reinterpret_cast<char*>(bytes), size_t(byteCount)));
}

Integer TMBCSEncoding::GetCharCount(const Byte* bytes, Integer byteCount) const {
  return Integer(MultiByteToWideChar(
      fCodePage, std::string_view(reinterpret_cast<const char*>(bytes), size_t(byteCount)),
      nullptr, 0));
}

Integer TMBCSEncoding::GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                                Integer charCount) const {
  return Integer(MultiByteToWideChar(
      fCodePage, std::string_view(reinterpret_cast<const char*>(bytes), size_t(byteCount)),
      chars, size_t(charCount)));
}

// ---------------------------------------------------------------------------
// TUTF8Encoding

TUTF8Encoding::TUTF8Encoding() : TMBCSEncoding(CP_UTF8) {}

TBytes TUTF8Encoding::GetPreamble() const { return {0xEF, 0xBB, 0xBF}; }

// Without this override a copy would be a plain `TMBCSEncoding` and lose the preamble.
std::unique_ptr<TEncoding> TUTF8Encoding::Clone() const {
  return std::make_unique<TUTF8Encoding>();
}

// ---------------------------------------------------------------------------
// TUnicodeEncoding / TBigEndianUnicodeEncoding

Integer TUnicodeEncoding::GetMaxByteCount(Integer charCount) const { return charCount * 2; }

// Rounds up for an odd trailing byte, in step with `GetCharCount`: 5 bytes give at most 3
// characters.
Integer TUnicodeEncoding::GetMaxCharCount(Integer byteCount) const { return byteCount / 2 + byteCount % 2; }

TBytes TUnicodeEncoding::GetPreamble() const { return {0xFF, 0xFE}; }

String TUnicodeEncoding::EncodingName() const { return NameOf(CP_UTF16LE, DescriptionOf(CP_UTF16LE)); }

std::unique_ptr<TEncoding> TUnicodeEncoding::Clone() const {
  return std::make_unique<TUnicodeEncoding>();
}

// The characters themselves do not matter: each UTF-16 unit takes 2 bytes, so a surrogate pair
// takes 4.
Integer TUnicodeEncoding::GetByteCount(const Char*, Integer charCount) const { return charCount * 2; }

Integer TUnicodeEncoding::GetBytes(const Char* chars, Integer charCount, Byte* bytes,
                                   Integer byteCount) const {
  // Only whole units are written: room for 5 bytes takes 2 characters and the fifth byte stays
  // untouched.
  const Integer n = std::min(charCount, byteCount / 2);
  if (!BigEndian()) {
    std::memcpy(bytes, chars, size_t(n) * 2);  // this machine is little-endian
  } else {
    // High byte first: U+010D is written as 01 0D.
    for (Integer i = 0; i < n; ++i) {
      bytes[2 * i] = Byte(chars[i] >> 8);
      bytes[2 * i + 1] = Byte(chars[i] & 0xFF);
    }
  }
  return n * 2;
}

Integer TUnicodeEncoding::GetCharCount(const Byte*, Integer byteCount) const {
  return byteCount / 2 + byteCount % 2;  // a trailing odd byte gives U+FFFD
}

Integer TUnicodeEncoding::GetChars(const Byte* bytes, Integer byteCount, Char* chars,
                                   Integer charCount) const {
  // Complete pairs only, limited by the room in `chars`; an odd last byte is handled after the
  // copy.
  const Integer pairs = std::min(byteCount / 2, charCount);
  if (!BigEndian()) {
    std::memcpy(chars, bytes, size_t(pairs) * 2);
  } else {
    for (Integer i = 0; i < pairs; ++i)
      chars[i] = Char((Char(bytes[2 * i]) << 8) | bytes[2 * i + 1]);
  }
  Integer n = pairs;
  // For 5 bytes and room for 3 characters, two pairs are copied and the third character becomes
  // U+FFFD, so 3 is returned. Without room for it the odd byte is dropped.
  if (byteCount % 2 != 0 && n < charCount) chars[n++] = Char(0xFFFD);
  return n;
}

TBytes TBigEndianUnicodeEncoding::GetPreamble() const { return {0xFE, 0xFF}; }

// Needed because the inherited version names page 1200 outright instead of asking `CodePage`.
String TBigEndianUnicodeEncoding::EncodingName() const {
  return NameOf(CP_UTF16BE, DescriptionOf(CP_UTF16BE));
}

// The inherited `Clone` would return a little-endian object, so this class must supply its own.
std::unique_ptr<TEncoding> TBigEndianUnicodeEncoding::Clone() const {
  return std::make_unique<TBigEndianUnicodeEncoding>();
}

}  // namespace rtl
