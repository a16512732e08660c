// The framework's oldest general routines, used all over the business code:
// object identifiers (OIDs) and their numbers, rounding by a packed rounding
// rule and by the process-wide price-rounding settings, list, token,
// character and path helpers, small Boolean and integer helpers, and the
// `CFxString` and `CFxFloat` fronts over the string and float helpers.
//
// Most routines only forward to `ZRLString`, `ZRLToken`, `ZRLBool` and
// `ZRLFloat` under the names business code uses. An OID is 10 characters:
// the object number in base 36 (8 digits, least significant first) and the
// 2-character site; the special sites "~~" and "##" give "~" or "#" and 9
// digits, most significant first. A number that does not fit an OID is
// refused (assertion failure) rather than cut to a different identifier.
//
// Limits: the path helpers work with the backslash their names promise; they
// are for the texts that travel in the bank's and the host's Windows-style
// paths, not for this machine's file names.
#pragma once

#include <initializer_list>

#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/iZRLFloats.h"

namespace rtl {
class TStrings;
}

namespace zt {

// ---------------------------------------------------------------------------
// Object identifiers

inline constexpr char16_t ZtOIDDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char16_t ZtOIDPrefixTilde[] = u"~";
inline constexpr char16_t ZtOIDPrefixHash[] = u"#";
inline constexpr char16_t ZtOIDSiteTilde[] = u"~~";
inline constexpr char16_t ZtOIDSiteHash[] = u"##";
inline constexpr char16_t ZtEmptyOID[] = u"0000000000";

// The OID of `value` at `site`. An ordinary site holds neither "~" nor "#"
// (assertion failure "Site constraints ~" / "Site constraints #"); a value of
// 0 or below gives no digits ("0000000001" at site "01"). A value with more
// digits than the OID has room for (36^8 or more at a two-character site,
// 36^9 or more at "~~" and "##") is an assertion failure "Number constraints
// <value>".
String ZtNumberToOID(Int64 value, StringView site);
// The number of an OID; a character outside the digit alphabet counts as -1,
// the site is ignored. A text shorter than an OID reads its missing digit
// places as 0 (the empty text gives 0).
Int64 ZtOIDToNumber(StringView oid);
// True when the text is not 10 characters long, is "0000000000" or is blank.
bool ZtOIDIsUnset(StringView oid);
// True for an ordinary OID whose number is below 36^7 (8th character "0").
bool ZtOIDSystemTest(StringView oid);

// ---------------------------------------------------------------------------
// Rounding by a packed rounding rule

// A packed rounding rule: the round type and the step Base x 10^Exponent.
#pragma pack(push, 1)
struct TZtRoundingSpec {
  TZtRoundTypes RoundType = ctNone;
  SmallInt Base = 0;
  ShortInt Exponent = 0;
};
#pragma pack(pop)
static_assert(sizeof(TZtRoundingSpec) == 4);

// Display names of the round types, in enumeration order.
extern const String ZtRoundTypeNames[5];

// The four process-wide price-rounding settings (kinds 0, 1, 2 and any
// other); at start arithmetic to 0.01, 0.001, 0.0001 and 0.00001. They are
// read without a lock: change them at start-up only.
extern TZtRoundingSpec ZtPriceRounding[4];

double ZtDecimalStep(SmallInt base, ShortInt exponent);
double ZtRoundByStep(double value, TZtRoundTypes type, double step);
double ZtRoundBySpec(double value, TZtRoundingSpec spec);
double ZtRoundPriceByKind(double value, Integer kind);

// The float helpers under the names business code uses.
struct CFxFloat : private ZRLFloat {
  CFxFloat() = delete;
  using ZRLFloat::Between;
  using ZRLFloat::Between2;
  using ZRLFloat::Between3;
  using ZRLFloat::Between4;
  using ZRLFloat::Between5;
  using ZRLFloat::Between6;
  using ZRLFloat::Compare;
  using ZRLFloat::Compare2;
  using ZRLFloat::Compare3;
  using ZRLFloat::Compare4;
  using ZRLFloat::Compare5;
  using ZRLFloat::Compare6;
  using ZRLFloat::DecimalPlacesCount;
  using ZRLFloat::DivideDef;
  using ZRLFloat::DivideDef2;
  using ZRLFloat::DivideDef3;
  using ZRLFloat::DivideDef4;
  using ZRLFloat::DivideDef5;
  using ZRLFloat::DivideDef6;
#define ZT_CFXFLOAT_FAMILY(N) \
  using ZRLFloat::N;          \
  using ZRLFloat::N##2;       \
  using ZRLFloat::N##3;       \
  using ZRLFloat::N##4;       \
  using ZRLFloat::N##5;       \
  using ZRLFloat::N##6;
  ZT_CFXFLOAT_FAMILY(Equal)
  ZT_CFXFLOAT_FAMILY(GreaterOrEqual)
  ZT_CFXFLOAT_FAMILY(GreaterThan)
  ZT_CFXFLOAT_FAMILY(IsZero)
  ZT_CFXFLOAT_FAMILY(LessOrEqual)
  ZT_CFXFLOAT_FAMILY(LessThan)
  ZT_CFXFLOAT_FAMILY(Max)
  ZT_CFXFLOAT_FAMILY(Min)
#undef ZT_CFXFLOAT_FAMILY
  using ZRLFloat::Round;
  using ZRLFloat::RoundArithmetic;
  using ZRLFloat::RoundByValue;
  using ZRLFloat::RoundDown;
  using ZRLFloat::RoundUp;
  using ZRLFloat::FloatToStr;
  using ZRLFloat::FloatToStrF;
  using ZRLFloat::FormatFloat;
  using ZRLFloat::TryStrToFloat;
  using ZRLFloat::StrToFloat;
  using ZRLFloat::StrToFloatDef;
  using ZRLFloat::TextToFloat;
  using ZRLFloat::Format;
};

// ---------------------------------------------------------------------------
// Lists, tokens and characters

// s when the item is empty, the item when s is empty, else s, the
// separator, a blank when `withSpace`, and the item.
String ZtAppendItem(StringView s, StringView item, StringView separator, bool withSpace);
// "A, B, C" lists.
String ZtAppendCommaItem(StringView s, StringView item);
// The first / last token of `str` (leading / trailing separators skipped),
// cut off `str` with the separators after / before it.
String ZtCutFirstToken(String& str, StringView separators);
String ZtCutLastToken(String& str, StringView separators);
// The trimmed text from `pos` (1-based) to the next `separator` at or after
// it, or to the end; `pos` moves just past that separator, or to
// length + 1 + the separator's length at the end.
String ZtReadNextPart(StringView s, StringView separator, Integer& pos);
// `list` (must be given) cleared and filled with the parts of s.
void ZtSplitIntoList(StringView s, Char separator, rtl::TStrings* list, bool ignoreBlank);
String ZtStripChars(StringView s, StringView chars);
String ZtStripCharsLeft(StringView s, StringView chars);
String ZtStripCharsRight(StringView s, StringView chars);
Integer ZtFirstOfChars(StringView chars, StringView s);
Integer ZtSubTextPos(StringView subStr, StringView s);
Integer ZtCountOfChar(Char ch, StringView s);
// The text from 1-based `pos` to the end (a position below 1 counts as 1).
String ZtCharsFrom(StringView s, Integer pos);
String ZtFirstChars(StringView s, Integer n);
String ZtLastChars(StringView s, Integer n);
// Padded with `ch` to `length`, or cut to the first `length` characters.
String ZtLeftPad(StringView s, Integer length, Char ch);
String ZtRightPad(StringView s, Integer length, Char ch);
// Empty, or only characters up to the blank.
bool ZtTextIsVoid(StringView s);
// Each character found in `from` (first occurrence, position k) becomes the
// k-th character of `to`, or is dropped when `to` is shorter.
String ZtTranslateChars(StringView s, StringView from, StringView to);

// ---------------------------------------------------------------------------
// Paths: written with "/"; a "\\" from outside is taken as a delimiter too.

String ZtEnsureBackslash(StringView s);
String ZtWithBackslash(StringView s);
String ZtDropBackslash(StringView s);
// Trimmed of blanks; a non-empty result ends with a delimiter.
String ZtTidyDirPath(StringView s);
// The non-blank parts in order, a "/" between them where the text so far
// does not end with a delimiter.
String ZtJoinPathParts(std::initializer_list<StringView> parts);
String ZtJoinPathParts(const std::vector<String>& parts);
// Creates a new empty file in the temporary folder: True and its full name
// in `fileName`; False when it cannot be created.
bool ZtNewTempFile(String& fileName);

// ---------------------------------------------------------------------------
// Booleans, numbers and choices

String ZtBoolToAN(bool value);
bool ZtANToBool(StringView s);
String ZtBoolToTrueFalse(bool value);
bool ZtTrueFalseToBool(StringView s);
// The float with "." as decimal separator ("1.5").
String ZtFloatToDotText(double value);
// 0 for a blank text; else the value read with ".", else with the
// framework's separator; a text neither reads gives 0. Never raises.
double ZtDotTextToFloat(StringView s);
Integer ZtSmallerInt(Integer a, Integer b);
Integer ZtLargerInt(Integer a, Integer b);
void ZtSwapInt(Integer& a, Integer& b);
Integer ZtPickInt(bool condition, Integer a, Integer b);
String ZtPickStr(bool condition, StringView a, StringView b);
Variant ZtPickVariant(bool condition, const Variant& a, const Variant& b);

// ---------------------------------------------------------------------------

struct CFxString {
  CFxString() = delete;

  static Integer AnsiCompareStrWithStringSort(StringView s1, StringView s2, bool useLocale);
  static Integer AnsiCompareTextWithStringSort(StringView s1, StringView s2, bool useLocale);
  // Equal ignoring case (locale-aware).
  static bool AnsiSame(StringView s1, StringView s2);
  static String Upper(StringView s);
  static String Lower(StringView s);
  static bool IsBlank(StringView s);
  // `to` with `what` appended (after `delimiter` when both are non-empty);
  // the new `to` is also returned.
  static String Append(String& to, StringView what, StringView delimiter);
  static String AppendLines(String& to, StringView what);
  // The same with `what` put in front.
  static String Prepend(String& to, StringView what, StringView delimiter);
  static String PrependLines(String& to, StringView what);
  // Every character of `chars` replaced by the text `replacement`.
  static String ExcludeChars(StringView text, StringView chars, StringView replacement);
  // The text before the first of `separators` (all of it when none occurs).
  static String GetBefore(StringView text, StringView separators);
  // 1-based position of the last occurrence, 0 when none.
  static Integer PosRight(StringView subStr, StringView str);
  // Each line (split at CR LF, CR or LF) prefixed with `indent` and ended
  // with CR LF.
  static String IndentLines(StringView what, StringView indent);
  // The non-empty tokens of `str` added to `list` (cleared first when
  // `clear`); a missing list is an assertion failure.
  static void TokensToList(StringView str, StringView separators, rtl::TStrings* list, bool clear);
  // True when every blank-separated token of `searching` occurs in
  // `searched`, both compared lower-cased and without diacritics.
  static bool AnsiSearchTokensInText(StringView searching, StringView searched);
  // The text without U+0000..U+0009 (tab included), U+000B, U+000C,
  // U+000E..U+001F, U+0081, U+0083, U+0088, U+0090 and U+0098; CR and LF
  // stay.
  static String RemoveXmlBannedChars(StringView text);
};

}  // namespace zt
