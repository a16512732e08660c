// The framework's text toolbox: `ZRLString` (general string operations),
// `ZRLToken` (separator-driven tokens), `ZRLBase64`, `ZRLMem` (raw UTF-16
// character buffers), `ZRLAnsiString`, the search options and the string
// list `TZtListString` that `Split` returns.
//
// Every class is a set of static operations without state. Positions are
// 1-based character positions unless an operation says otherwise; a
// character is one UTF-16 code unit. Operations report absence through their
// result (0, empty); misuse (a missing list, a fill index below 1, a missing
// stream) is an assertion failure.
#pragma once

#include <functional>
#include <initializer_list>

#include "platform/rtl/RtlAnsiString.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlCurrency.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iAnsiStrings.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uGenericsCollections.h"

namespace rtl {
class TStream;
class TStrings;
class Variant;
}  // namespace rtl

namespace zt {

// ---------------------------------------------------------------------------
// Search options

enum TZRLSROption : Byte {
  srWord,  // a match must stand between word separators
  srCase,  // compare case-sensitively
  srAll,   // replace every match, not only the first
};

class TZRLSROptions {
 public:
  constexpr TZRLSROptions() = default;
  constexpr TZRLSROptions(std::initializer_list<TZRLSROption> options) {
    for (auto o : options) fBits = Byte(fBits | Bit(o));
  }
  constexpr bool Contains(TZRLSROption o) const { return (fBits & Bit(o)) != 0; }
  constexpr void Include(TZRLSROption o) { fBits = Byte(fBits | Bit(o)); }
  constexpr void Exclude(TZRLSROption o) { fBits = Byte(fBits & ~Bit(o)); }
  friend constexpr bool operator==(TZRLSROptions a, TZRLSROptions b) = default;

 private:
  static constexpr Byte Bit(TZRLSROption o) { return Byte(1u << o); }
  Byte fBits = 0;
};

// ---------------------------------------------------------------------------
// The string list `Split` gives: the framework list over strings under its
// own interface name.

struct IZtListString : virtual IZtList<String> {
  static constexpr TGUID IID = TGUID::Parse("{0020383E-D762-4E14-8812-1D8B29EC3922}");
};

class TZtListString : public TZtList<String>, public virtual IZtListString {
 public:
  using inherited = TZtList<String>;
  ZT_INTERFACE_TABLE(inherited, IZtListString)
};

// ---------------------------------------------------------------------------

struct ZRLString {
  ZRLString() = delete;

  // The word separators of srWord: . , : ; ! ? - + * / = % $ § ~ | \ ' " < >
  // ( ) { } [ ], space, TAB, CR and LF.
  static bool IsWordSeparator(Char c);

  // --- forwards to the platform ---
  static String LineBreak() { return u"\r\n"; }
  static String LineBreak(Integer count) { return DupeString(u"\r\n", count); }
  static String DupeString(StringView text, Integer count);
  static String StringOfChar(Char ch, Integer count) { return Replicate(ch, count); }
  // Case mapping in the user's (Slovak) locale.
  static String AnsiUpperCase(StringView s);
  static String AnsiLowerCase(StringView s);
  // 1-based position of the first occurrence; 0 when absent or `sub` empty.
  static Integer Pos(StringView sub, StringView s);
  // The same searching from `offset` (1-based); 0 for an offset outside s.
  static Integer PosEx(StringView sub, StringView s, Integer offset);
  static Integer StrLen(const char* text);
  static Integer StrLen(const Char* text);
  static void SetLength(String& s, Integer length);
  static void SetLength(AnsiString& s, Integer length);
  static bool TryStrToInt(StringView text, Integer& value);
  static Integer StrToInt(StringView text);
  static Int64 StrToInt64(StringView text);
  static Integer StrToIntDef(StringView text, Integer def);
  static Int64 StrToInt64Def(StringView text, Int64 def);
  static bool StrToBool(StringView text);
  static String IntToStr(Integer value);
  static String IntToStr(Int64 value);
  static String VarToStr(const Variant& value);
  static String CurrToStr(Currency value);
  static Currency StrToCurr(StringView text);
  static Currency StrToCurrDef(StringView text, Currency def);
  // Ordinal equality, or equality ignoring the case of A-Z.
  static bool Same(StringView text1, StringView text2, bool caseSensitive);
  // Word-sort comparison where punctuation sorts as symbols, -1/0/1: in the
  // user's (Slovak) locale when `useLocale`, else in the invariant one.
  static Integer CompareStrWithStringSort(StringView s1, StringView s2, bool useLocale);
  static Integer CompareTextWithStringSort(StringView s1, StringView s2, bool useLocale);

  // --- character classes and counts ---
  static Integer DigitCount(StringView s);
  static Integer CapsLetterCount(StringView s);
  static Integer LowLetterCount(StringView s);
  static Integer SpecCharCount(StringView s);
  static Integer CharCount(Char ch, StringView s);
  // Empty once characters up to U+0020 are trimmed from both ends.
  static bool IsBlank(StringView s);
  // Only CR, LF, TAB and space (or empty).
  static bool IsBlankEx(StringView s);
  // Only "0"-"9"; True for the empty string.
  static bool IsNumeric(StringView s);
  // IsNumeric with an optional leading sign; False for "" and a lone sign.
  static bool IsInteger(StringView s);
  // Only 0-9, a-f, A-F; True for the empty string.
  static bool IsHexString(StringView s);
  // Hex text of UTF-16LE code units below U+0100: complete groups of 4 whose
  // last two digits are "00".
  static bool IsWideHexString(StringView s);
  // Every character has a code up to 255 that is in `pattern`.
  static bool ValidateThruPattern(StringView s, const TSysCharSet& pattern);

  // --- positions (0 when nothing qualifies) ---
  static Integer CharPos(StringView chars, StringView s);
  static Integer CharPosR(StringView chars, StringView s);
  static Integer CharPosInv(StringView chars, StringView s);
  static Integer CharPosInvR(StringView chars, StringView s);
  // The last occurrence of `sub` (occurrences may overlap).
  static Integer PosAtR(StringView sub, StringView s);
  // Position of `sub` in s from `first`, counted within the part from
  // `first`; case-insensitive unless srCase; with srWord only a match between
  // word separators counts.
  static Integer Search(StringView s, StringView sub, TZRLSROptions options, Integer first);
  // `sub` replaced by `replacement` (the first match or, with srAll, all);
  // untouched text keeps its case. `count` receives the replacements made.
  static String SearchReplace(StringView s, StringView sub, StringView replacement,
                              TZRLSROptions options);
  static String SearchReplace(StringView s, StringView sub, StringView replacement,
                              TZRLSROptions options, Integer& count);

  // --- prefixes, suffixes, parts ---
  static String Left(StringView text, Integer n);
  static String Right(StringView text, Integer n);
  static String Rest(StringView s, Integer p);
  // Prefix compared ignoring case in the user's locale.
  static String EnsureNoPrefix(StringView prefix, StringView text);
  static String EnsureNoSuffix(StringView suffix, StringView text);
  // The start of text, upper-cased (A-Z), compared exactly with `prefix`: a
  // prefix given in lower case never matches.
  static String RemovePrefix(StringView prefix, StringView text);
  static String RemoveSufix(StringView suffix, StringView text);
  static String AddSuffix(StringView suffix, StringView text);
  static String UpperFirstCharacter(StringView text);
  static String GetDelimitedSubstr(StringView s, StringView left, StringView right,
                                   bool allowOpenEnd);
  // Characters index .. index+count-1 of s (cut at its end) set to `ch`;
  // index >= 1 (assertion), past the end changes nothing.
  static void FillChar(String& s, Integer index, Integer count, Char ch);
  static String StripNonAlphaNumeric(StringView s);
  static String RemoveDuplicateCharacters(StringView s, StringView chars);
  // The characters in the string list's default (locale, case-blind) order.
  static String SortChars(StringView s);
  // `len` characters from 0-9 and A-Z (process-wide pseudo-random generator).
  static String Random(Integer len);
  static String Replicate(Char ch, Integer len);
  // Characters >= U+0080 as prefix + 4 upper-case hex digits.
  static String EncodeNotAsciiAsHex(StringView s, StringView prefix);

  // --- padding ---
  static String PadL(StringView s, Integer n, Char ch);
  static String PadR(StringView s, Integer n, Char ch);
  static String PadC(StringView s, Integer n, Char ch);

  // --- splitting, joining, trapping ---
  // Clears `list` (must be given) and adds the parts between occurrences of
  // `delimiter`; no empty last part; an empty delimiter gives the whole text.
  static void Split(StringView text, StringView delimiter, IZtList<String>* list);
  static IPtr<IZtListString> Split(StringView text, StringView delimiter);
  // Items joined; the delimiter goes before an item only when the text so
  // far is not blank. A null list gives "".
  static String Join(TStrings* list, StringView delimiter);
  static String Join(IZtList<String>* list, StringView delimiter, bool addApostrophe);
  // Set items in enumeration order, each through `modify` when given; the
  // delimiter goes before an item whenever the text so far is not empty.
  static String Join(IZtHashSet<String>* set, StringView delimiter,
                     const std::function<String(const String&)>& modify = nullptr);
  // The text before the first `separator`, removed from s with the
  // separator; without one the whole s (s becomes empty).
  static String TrapStr(String& s, Char separator);
  static String TrapStrTrim(String& s, Char separator);
  static void TrapStrToStrings(String s, Char separator, TStrings* list);
  static String Trim(StringView s, StringView chars);
  static String TrimL(StringView s, StringView chars);
  static String TrimR(StringView s, StringView chars);

  // --- quoting (nothing inside is escaped but by SysQuotedStrWhenContainsChars) ---
  static String QuotedStr(StringView v);
  static String DoubleQuotedStr(StringView v);
  static String QuotedStrIfNeed(StringView v);
  static String DeQuotedStr(StringView v);
  static String SysQuotedStrWhenContainsChars(StringView s, StringView chars);

  // --- bytes and 8-bit strings ---
  static TBytes BytesOf(StringView s);
  static String UnicodeStringOf(const TBytes& bytes);
  static String StringOf(const TBytes& bytes) { return UnicodeStringOf(bytes); }
  static TBytes AnsiBytesOf(const AnsiString& s) { return s.ToBytes(); }
  static AnsiString AnsiStringOf(const TBytes& bytes);
  static TZtAnsiString ZtAnsiStringOf(const TBytes& bytes);
  static Integer ByteLength(const AnsiString& s) { return Integer(s.Length()); }
  static Integer ByteLength(StringView s) { return Integer(s.size() * 2); }
};

struct ZRLAnsiString {
  ZRLAnsiString() = delete;
  // Bytes "A"-"Z" lowered; every other byte kept; same code page.
  static AnsiString LowerCase(const AnsiString& s);
};

struct ZRLToken {
  ZRLToken() = delete;

  // Skips leading separators, returns the text up to the next separator and
  // removes it and the separators after it from s.
  static String GetToken(String& s, StringView separators);
  // See the unit's documentation: False when nothing was left.
  static bool GetToken(String& s, StringView separators, String& token, bool ignoreBlank);
  static String GetTokenR(String& s, StringView separators);
  static void TokenToStrings(String s, Char separator, TStrings* list, bool ignoreBlank);
  static void TokenToStringsX(String s, StringView separators, TStrings* list,
                              bool clearList = true);
  static String TokenFromStrings(Char separator, TStrings* list);
  static String TokenFromStringsX(StringView separator, TStrings* list);
  // "b;a;b" gives "a; b(2)": the tokens of a ";"/","-separated text counted
  // (case-blind), sorted, repeats marked with their count.
  static String CompactTokenedString(String s);
};

struct ZRLBase64 {
  ZRLBase64() = delete;
  // RFC 4648, "=" padding, no line breaks.
  static String EncodeBase64(const TBytes& bytes);
  // The whole stream from position 0; the position is restored.
  static String EncodeBase64(TStream* stream);
  // Characters outside the alphabet (padding, blanks, line breaks) skipped.
  static TBytes DecodeBase64(StringView text);
};

struct ZRLMem {
  ZRLMem() = delete;
  // Raw blocks of UTF-16 characters; the caller frees them with CharFreeMem.
  // Out of memory raises EOutOfMemory.
  static Char* CharAllocMem(Integer n);  // zero-filled
  static void CharGetMem(Char*& p, Integer n);
  static void CharReallocMem(Char*& p, Integer n);
  // Frees p; p itself keeps its value.
  static void CharFreeMem(Char*& p);
  static void CharFreeMem(void*& p);
};

}  // namespace zt
