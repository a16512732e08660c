// The framework's general routines: OIDs, rounding by a packed rule, text,
// path and small value helpers.
#include "base/lib/Core/uCoreFunc.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iZRLBools.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLTempFunc.h"

namespace zt {

namespace {

// The length of a whole OID in characters. An ordinary OID divides it between the digits and the
// site, while a "~" or "#" one uses one character for the mark and kSpecialDigits for the number,
// so that constant must stay one less than this one.
constexpr Integer kOIDLength = 10;
constexpr Integer kSpecialDigits = 9;
constexpr StringView kDigits = ZtOIDDigits;

// A digit's value is its index in kDigits, matched exactly as written. A character that is not
// there gives -1, not an error.
Integer DigitValue(Char c) {
  const size_t p = kDigits.find(c);
  return p == StringView::npos ? -1 : Integer(p);
}

// A digit place beyond the end of a short text reads as "0".
Integer DigitAt(StringView oid, Integer position) {
  return position <= Integer(oid.size()) ? DigitValue(oid[size_t(position - 1)]) : 0;
}

[[noreturn]] void NumberDoesNotFit(Int64 value) {
  AssertFailed(u"Number constraints " + IntToStr(value), __FILE__, __LINE__);
}

bool Has(StringView chars, Char c) { return chars.find(c) != StringView::npos; }

}  // namespace

// ---------------------------------------------------------------------------
// Object identifiers

String ZtNumberToOID(Int64 value, StringView site) {
  // No object has a negative number: its digits would be those of 0.
  if (value < 0) NumberDoesNotFit(value);
  // The site picks one of two layouts. The tilde and hash sites give a mark followed by nine
  // digits, highest first; for other sites the digits come first, lowest first, and the site ends
  // the text.
  const bool tilde = site == ZtOIDSiteTilde;
  if (!tilde && site != ZtOIDSiteHash) {
    // The marks tell the special OIDs from the ordinary ones when an OID is read back, so an
    // ordinary site must not contain either of them.
    ZT_ASSERT_MSG(!Has(site, u'~'), String(u"Site constraints ") + ZtOIDPrefixTilde);
    ZT_ASSERT_MSG(!Has(site, u'#'), String(u"Site constraints ") + ZtOIDPrefixHash);
    String digits;
    // Each step takes the lowest base 36 digit, so 37 gives the digit for 1 twice. With a
    // two-character site the width is 8: six zeros follow these digits, then the site. For value 0
    // the loop adds nothing and the zeros below fill the whole width.
    for (Int64 v = value; v > 0; v /= 36) digits += kDigits[size_t(v % 36)];
    const Integer width = std::max<Integer>(kOIDLength - Integer(site.size()), 0);
    // Cutting the high digits off would give the OID of another object.
    if (Integer(digits.size()) > width) NumberDoesNotFit(value);
    // The check above keeps the digits within the width, so this unsigned subtraction cannot wrap
    // round.
    digits.append(size_t(width) - digits.size(), u'0');
    return digits + String(site);
  }
  String digits;
  // Inserting at the front puts the highest digit first, the reverse of the ordinary layout. Nine
  // digits hold numbers up to 36^9 - 1, that is 101559956668415.
  for (Int64 v = value; v > 0; v /= 36) digits.insert(digits.begin(), kDigits[size_t(v % 36)]);
  if (Integer(digits.size()) > kSpecialDigits) NumberDoesNotFit(value);
  digits.insert(0, size_t(kSpecialDigits) - digits.size(), u'0');
  return (tilde ? ZtOIDPrefixTilde : ZtOIDPrefixHash) + digits;
}

// Reads the number back with the lowest digit's weight first. An ordinary OID is read from
// position 1 up to 8, which matches what ZtNumberToOID writes for a two-character site; a marked
// one is read from position 10 down to 2. An empty text takes the first branch and gives 0.
Int64 ZtOIDToNumber(StringView oid) {
  Int64 result = 0;
  Int64 power = 1;
  if (oid.empty() || (oid[0] != u'~' && oid[0] != u'#')) {
    for (Integer pos = 1; pos <= 8; ++pos, power *= 36) result += DigitAt(oid, pos) * power;
  } else {
    for (Integer pos = kOIDLength; pos >= 2; --pos, power *= 36) result += DigitAt(oid, pos) * power;
  }
  return result;
}

// An OID of the wrong length counts as unset too, so a true result does not mean that the text is
// empty.
bool ZtOIDIsUnset(StringView oid) {
  return Integer(oid.size()) != kOIDLength || oid == ZtEmptyOID || ZRLString::IsBlank(oid);
}

// The eighth character is the highest digit that ZtOIDToNumber reads from an ordinary OID, so this
// test picks the numbers whose top digit is 0. Marked OIDs are written the other way round and are
// left out. The size test must come first, as it guards the indexing.
bool ZtOIDSystemTest(StringView oid) {
  return oid.size() >= 8 && oid[7] == u'0' && oid[0] != u'~' && oid[0] != u'#';
}

// ---------------------------------------------------------------------------
// Rounding by a packed rounding rule

const String ZtRoundTypeNames[5] = {u"Žiadne", u"Aritmeticky", u"Nahor", u"Dole",
                                    u"Aritm. s minimom"};

// One rule for each price kind, used by ZtRoundPriceByKind. The table is not const, so changing an
// entry changes the later results of that function.
TZtRoundingSpec ZtPriceRounding[4] = {
    {ctArithmetic, 1, -2}, {ctArithmetic, 1, -3}, {ctArithmetic, 1, -4}, {ctArithmetic, 1, -5}};

double ZtDecimalStep(SmallInt base, ShortInt exponent) {
  return ZRLFloat::BaseAndExponentToValue(base, exponent);
}

double ZtRoundByStep(double value, TZtRoundTypes type, double step) {
  return ZRLFloat::RoundByValue(value, type, step);
}

double ZtRoundBySpec(double value, TZtRoundingSpec spec) {
  // With no rounding the value comes back untouched, and the base and exponent of the rule are not
  // used.
  if (spec.RoundType == ctNone) return value;
  return ZtRoundByStep(value, spec.RoundType, ZtDecimalStep(spec.Base, spec.Exponent));
}

double ZtRoundPriceByKind(double value, Integer kind) {
  // Kinds 0 to 2 are indexes into the table. Any other kind, a negative one included, takes the
  // last entry, so the index stays within the four rules.
  const Integer index = kind >= 0 && kind <= 2 ? kind : 3;
  return ZtRoundBySpec(value, ZtPriceRounding[index]);
}

// ---------------------------------------------------------------------------
// Lists, tokens and characters

String ZtAppendItem(StringView s, StringView item, StringView separator, bool withSpace) {
  // The separator is written only between two non-empty texts. Adding "b" to "a" with a comma and
  // a space gives "a, b", but adding it to an empty text gives just "b", so a list can be built in
  // a loop without a special first step.
  if (item.empty()) return String(s);
  if (s.empty()) return String(item);
  String out(s);
  out += separator;
  if (withSpace) out += u' ';
  out += item;
  return out;
}

String ZtAppendCommaItem(StringView s, StringView item) { return ZtAppendItem(s, item, u",", true); }

String ZtCutFirstToken(String& str, StringView separators) { return ZRLToken::GetToken(str, separators); }

String ZtCutLastToken(String& str, StringView separators) { return ZRLToken::GetTokenR(str, separators); }

// Returns the trimmed part that starts at the 1-based pos and moves pos past the separator behind
// it. For "a;b" and ";" the first call gives "a" and sets pos to 3, the second gives "b" and sets
// pos to 5. A pos below 1 reads from the start.
String ZtReadNextPart(StringView s, StringView separator, Integer& pos) {
  const Integer len = Integer(s.size());
  const Integer from = std::max<Integer>(pos, 1);
  const Integer at = from <= len ? ZRLString::PosEx(separator, s, from) : 0;
  if (at == 0) {
    // The end position lies one separator beyond len + 1. A pos of exactly len + 1 therefore still
    // means an empty last part, as after "a" in "a;", while a greater one means that the text is
    // used up.
    pos = len + 1 + Integer(separator.size());
    return from <= len ? rtl::Trim(s.substr(size_t(from - 1))) : String();
  }
  pos = at + Integer(separator.size());
  return rtl::Trim(s.substr(size_t(from - 1), size_t(at - from)));
}

void ZtSplitIntoList(StringView s, Char separator, rtl::TStrings* list, bool ignoreBlank) {
  ZRLToken::TokenToStrings(String(s), separator, list, ignoreBlank);
}

String ZtStripChars(StringView s, StringView chars) { return ZRLString::Trim(s, chars); }
String ZtStripCharsLeft(StringView s, StringView chars) { return ZRLString::TrimL(s, chars); }
String ZtStripCharsRight(StringView s, StringView chars) { return ZRLString::TrimR(s, chars); }
Integer ZtFirstOfChars(StringView chars, StringView s) { return ZRLString::CharPos(chars, s); }
Integer ZtSubTextPos(StringView subStr, StringView s) { return ZRLString::Pos(subStr, s); }
Integer ZtCountOfChar(Char ch, StringView s) { return ZRLString::CharCount(ch, s); }

String ZtCharsFrom(StringView s, Integer pos) {
  // A position below 1 gives the whole text. The size test below is needed because substr raises
  // an exception for a start beyond the end.
  const size_t from = size_t(std::max<Integer>(pos, 1) - 1);
  return from < s.size() ? String(s.substr(from)) : String();
}

String ZtFirstChars(StringView s, Integer n) { return ZRLString::Left(s, n); }
String ZtLastChars(StringView s, Integer n) { return ZRLString::Right(s, n); }
String ZtLeftPad(StringView s, Integer length, Char ch) { return ZRLString::PadL(s, length, ch); }
String ZtRightPad(StringView s, Integer length, Char ch) { return ZRLString::PadR(s, length, ch); }
bool ZtTextIsVoid(StringView s) { return ZRLString::IsBlank(s); }

// A character found at index k of from becomes to[k], or is dropped when to is too short for it.
// With from "bc" and to "x", "abc" becomes "ax". If from repeats a character, its first place
// counts.
String ZtTranslateChars(StringView s, StringView from, StringView to) {
  String out;
  out.reserve(s.size());
  for (const Char c : s) {
    const size_t k = from.find(c);
    if (k == StringView::npos) out += c;
    else if (k < to.size()) out += to[k];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Paths

namespace {
// Paths are written with "/"; a trailing "\\" from outside counts as one too.
bool EndsWithDelimiter(StringView s) { return !s.empty() && (s.back() == u'/' || s.back() == u'\\'); }
}  // namespace

// The delimiter added is "/", whatever the name says, and a trailing "\\" is left as it is. An
// empty text becomes "/"; callers that must not turn "no path" into the root use ZtTidyDirPath.
String ZtEnsureBackslash(StringView s) {
  String out(s);
  if (!EndsWithDelimiter(out)) out += u'/';
  return out;
}

String ZtWithBackslash(StringView s) { return ZtEnsureBackslash(s); }

// Takes off one delimiter at most, so "a//" becomes "a/" and "/" becomes an empty text.
String ZtDropBackslash(StringView s) {
  if (EndsWithDelimiter(s)) s.remove_suffix(1);
  return String(s);
}

String ZtTidyDirPath(StringView s) {
  const String t = rtl::Trim(s);
  return t.empty() ? t : ZtEnsureBackslash(t);
}

namespace {
// A template so that the initializer list and the vector overloads share one body. Blank parts are
// skipped and leave no doubled delimiter; the others go in untrimmed.
template <class Parts>
String JoinPathParts(const Parts& parts) {
  String out;
  for (const auto& part : parts) {
    const StringView p(part);
    if (ZRLString::IsBlank(p)) continue;
    if (!out.empty() && !EndsWithDelimiter(out)) out += u'/';
    out += p;
  }
  return out;
}
}  // namespace

String ZtJoinPathParts(std::initializer_list<StringView> parts) { return JoinPathParts(parts); }
String ZtJoinPathParts(const std::vector<String>& parts) { return JoinPathParts(parts); }

bool ZtNewTempFile(String& fileName) { return ZRLTempFunc::CreateTempFile(fileName); }

// ---------------------------------------------------------------------------
// Booleans, numbers and choices

String ZtBoolToAN(bool value) { return ZRLBool::ToStr(value); }
bool ZtANToBool(StringView s) { return ZRLBool::ToBool(s); }
String ZtBoolToTrueFalse(bool value) { return value ? u"True" : u"False"; }
// The letter case does not matter. Any text other than "true", an empty one included, reads as
// false and raises no error.
bool ZtTrueFalseToBool(StringView s) { return AnsiUpperCase(s) == AnsiUpperCase(u"True"); }

String ZtFloatToDotText(double value) { return CFxFloat::FloatToStr(value, u'.'); }

// Tries the dot as the decimal separator first, then the default reading of TryStrToFloat. Blank
// text, unreadable text and any exception all give 0, so a caller cannot tell a bad text from a
// real zero.
double ZtDotTextToFloat(StringView s) {
  try {
    if (ZRLString::IsBlank(s)) return 0;
    double v;
    if (CFxFloat::TryStrToFloat(s, v, u'.')) return v;
    if (CFxFloat::TryStrToFloat(s, v)) return v;
  } catch (...) {
  }
  return 0;
}

Integer ZtSmallerInt(Integer a, Integer b) { return a < b ? a : b; }
Integer ZtLargerInt(Integer a, Integer b) { return a > b ? a : b; }
void ZtSwapInt(Integer& a, Integer& b) { std::swap(a, b); }
// Both choices are ordinary arguments here and in the two functions below, so both are evaluated
// before the call. An expression that is valid only under the condition needs the ?: operator in
// the caller instead.
Integer ZtPickInt(bool condition, Integer a, Integer b) { return condition ? a : b; }
String ZtPickStr(bool condition, StringView a, StringView b) { return String(condition ? a : b); }
Variant ZtPickVariant(bool condition, const Variant& a, const Variant& b) { return condition ? a : b; }

// ---------------------------------------------------------------------------
// CFxString

Integer CFxString::AnsiCompareStrWithStringSort(StringView s1, StringView s2, bool useLocale) {
  return ZRLString::CompareStrWithStringSort(s1, s2, useLocale);
}

Integer CFxString::AnsiCompareTextWithStringSort(StringView s1, StringView s2, bool useLocale) {
  return ZRLString::CompareTextWithStringSort(s1, s2, useLocale);
}

bool CFxString::AnsiSame(StringView s1, StringView s2) { return AnsiSameText(s1, s2); }
String CFxString::Upper(StringView s) { return AnsiUpperCase(s); }
String CFxString::Lower(StringView s) { return AnsiLowerCase(s); }
bool CFxString::IsBlank(StringView s) { return ZRLString::IsBlank(s); }

// Changes the text in place and also returns a copy of it. The delimiter follows the rules of
// ZtAppendItem, so none is written next to an empty text.
String CFxString::Append(String& to, StringView what, StringView delimiter) {
  to = ZtAppendItem(to, what, delimiter, false);
  return to;
}

String CFxString::AppendLines(String& to, StringView what) { return Append(to, what, u"\r\n"); }

String CFxString::Prepend(String& to, StringView what, StringView delimiter) {
  // The arguments change places: the old text is the item added behind the new one.
  to = ZtAppendItem(what, to, delimiter, false);
  return to;
}

String CFxString::PrependLines(String& to, StringView what) { return Prepend(to, what, u"\r\n"); }

// Each listed character is replaced on its own, so two in a row give the replacement twice. An
// empty replacement simply removes them.
String CFxString::ExcludeChars(StringView text, StringView chars, StringView replacement) {
  String out;
  out.reserve(text.size());
  for (const Char c : text) {
    if (Has(chars, c)) out += replacement;
    else out += c;
  }
  return out;
}

// The text up to the first of the separator characters, or the whole text if it has none of them.
// The position is 1-based, so "a;b" with ";" has p = 2 and keeps one character.
String CFxString::GetBefore(StringView text, StringView separators) {
  const Integer p = ZRLString::CharPos(separators, text);
  return String(p == 0 ? text : text.substr(0, size_t(p - 1)));
}

Integer CFxString::PosRight(StringView subStr, StringView str) {
  // Without this test rfind would find an empty text at the very end and the result would be the
  // length plus 1, not 0 for "not found".
  if (subStr.empty()) return 0;
  const size_t p = str.rfind(subStr);
  return p == StringView::npos ? 0 : Integer(p + 1);
}

String CFxString::IndentLines(StringView what, StringView indent) {
  // The lines as a string list reads them: a final line break ends the last
  // line and starts no new one.
  String out;
  size_t i = 0;
  // Each pass handles one line with its break. CR, LF and CR LF all end a line and are written
  // back as CR LF, so "a\nb" with the indent "-" becomes "-a\r\n-b\r\n". An empty line inside the
  // text gets the indent as well, while an empty text gives no line.
  while (i < what.size()) {
    size_t j = i;
    while (j < what.size() && what[j] != u'\r' && what[j] != u'\n') ++j;
    out += indent;
    out += what.substr(i, j - i);
    out += u"\r\n";
    if (j < what.size() && what[j] == u'\r') {
      ++j;
      if (j < what.size() && what[j] == u'\n') ++j;  // CR LF is one break
    } else if (j < what.size()) {
      ++j;  // LF
    }
    i = j;
  }
  return out;
}

void CFxString::TokensToList(StringView str, StringView separators, rtl::TStrings* list, bool clear) {
  ZT_ASSERT(list != nullptr);
  if (clear) list->Clear();
  String rest(str);
  // The loop relies on GetToken taking the token it returns off the front of rest; an empty token
  // ends it. If clear is false, the tokens are added behind what the list already holds.
  while (true) {
    const String token = ZRLToken::GetToken(rest, separators);
    if (token.empty()) break;
    list->Add(token);
  }
}

// True when each space-separated word of the search text occurs somewhere in the searched text, in
// any order and also inside longer words. Both sides are lowered and lose their diacritics in the
// same way, or they could not match. A blank search text matches everything.
bool CFxString::AnsiSearchTokensInText(StringView searching, StringView searched) {
  const String text = ZRLEncoding::RemoveDiacritics(AnsiLowerCase(searched));
  String rest(searching);
  // Captures rest by reference, because each call must go on where the last one stopped.
  auto next = [&rest] {
    return ZRLEncoding::RemoveDiacritics(AnsiLowerCase(ZRLToken::GetToken(rest, u" ")));
  };
  for (String token = next(); !ZRLString::IsBlank(token); token = next())
    if (text.find(token) == String::npos) return false;
  return true;
}

// Of the characters up to 0x1F only CR and LF are kept, so a tab is removed too. The characters
// are dropped without a replacement, which can join the words on either side.
String CFxString::RemoveXmlBannedChars(StringView text) {
  auto banned = [](Char c) {
    return (c <= 0x1F && c != u'\r' && c != u'\n') || c == 0x81 || c == 0x83 || c == 0x88 ||
           c == 0x90 || c == 0x98;
  };
  String out;
  out.reserve(text.size());
  for (const Char c : text)
    if (!banned(c)) out += c;
  return out;
}

// ---------------------------------------------------------------------------
// Calendar: plain routines

Integer ZtYearOf(TDateTime date) {
  Word y, m, d;
  rtl::DecodeDate(date, y, m, d);
  return y;
}

Integer ZtMonthOf(TDateTime date) {
  Word y, m, d;
  rtl::DecodeDate(date, y, m, d);
  return m;
}

Integer ZtDayOf(TDateTime date) {
  Word y, m, d;
  rtl::DecodeDate(date, y, m, d);
  return d;
}

Integer ZtDatePart(TDateTime date, Integer part) {
  switch (part) {
    case 0: return ZtYearOf(date);
    case 1: return ZtMonthOf(date);
    case 2: return ZtDayOf(date);
    default: return 0;
  }
}

// Moves a year of 0 to 99 into the century that puts it nearest to the current year; other years
// are left alone. For the current year 2024, 75 becomes 1975, which is 49 years away where 2075 is
// 51.
Integer ZtNearCenturyYear(Integer year, Integer currentYear) {
  if (year < 0 || year >= 100) return year;
  const Integer base = year + (currentYear / 100) * 100;
  // The search starts from the earliest candidate, and "<=" lets a later one win a tie: in 2024
  // the year 74 is 50 years from both 1974 and 2074 and becomes 2074. The century after is needed
  // late in a century, when 10 in 2090 means 2110.
  Integer best = base - 100;
  for (const Integer candidate : {base, base + 100})
    if (std::abs(candidate - currentYear) <= std::abs(best - currentYear)) best = candidate;
  return best;
}

TDateTime ZtMakeDateNearCentury(Integer year, Integer month, Integer day) {
  // A negative part (a missing one, for some callers) is no date; it must
  // not become a year of the current century.
  if (year < 0 || month < 0 || day < 0) throw EConvertError(SDateEncodeError);
  // The century depends on today's date, so the same two-digit year can give another result when
  // the program runs in a later year.
  year = ZtNearCenturyYear(year, ZtYearOf(rtl::Date()));
  // The upper limits must be checked before the casts: a Word holds 16 bits, so a year of 65537
  // would turn into 1. Days that a given month lacks are left to EncodeDate.
  if (year > 9999 || month > 12 || day > 31) throw EConvertError(SDateEncodeError);
  return rtl::EncodeDate(Word(year), Word(month), Word(day));
}

String ZtDateToYMDText(TDateTime date) {
  // Day zero stands for "no date" here and gives an empty text, where CFxDate::DateToYYYYMMDD
  // formats it like any other value.
  if (date == 0) return String();
  return rtl::FormatDateTime(u"yyyymmdd", date);
}

namespace {

// Characters `pos` (1-based) .. pos + count - 1 of the text, as far as it
// reaches.
StringView Part(StringView text, size_t pos, size_t count) {
  return pos - 1 < text.size() ? text.substr(pos - 1, count) : StringView();
}

// The date of "yyyymmdd"; raises EConvertError.
TDateTime YMDToDate(StringView text) {
  // A text that is too short yields an empty part, which StrToInt refuses; characters after the
  // eighth are not looked at. A year written as "0024" goes through the century rule of
  // ZtMakeDateNearCentury.
  return CFxDate::EncodeDate(StrToInt(Part(text, 1, 4)), StrToInt(Part(text, 5, 2)),
                             StrToInt(Part(text, 7, 2)));
}

}  // namespace

// The forgiving counterpart of CFxDate::YYYYMMDDToDate: a wrong length or an impossible date gives
// the null date, where that method raises an exception.
TDateTime ZtYMDTextToDate(StringView text) {
  if (text.size() != 8) return CFxDate::NullDate();
  try {
    return YMDToDate(text);
  } catch (const Exception&) {
    return CFxDate::NullDate();
  }
}

// ---------------------------------------------------------------------------
// Calendar: CFxDate

namespace {

// Dates are counted in days, so this is one millisecond as a fraction of a day. CompareDateTime
// uses it as its tolerance.
constexpr double kOneMillisecond = 1.0 / MSecsPerDay;

TDateTime AddMonths(TDateTime date, Integer months) { return rtl::IncMonth(date, months); }

// The 1st of January of the year, as it is (no century moved); raises
// EConvertError outside the years 1..9999.
TDateTime January1(Integer year) {
  if (year < 1 || year > 9999) throw EConvertError(SDateEncodeError);
  return rtl::EncodeDate(Word(year), 1, 1);
}

// The fixed public holidays (month, day) of the Slovak localisation and of
// the Czech and Swiss ones; the Easter-based days are added in code.
const std::pair<Word, Word> kSlovakFixed[] = {{1, 1},  {1, 6},  {5, 1},   {5, 8},   {7, 5},
                                              {8, 29}, {9, 1},  {9, 15},  {11, 1},  {11, 17},
                                              {12, 24}, {12, 25}, {12, 26}};
const std::pair<Word, Word> kCzechFixed[] = {{1, 1},   {5, 1},   {5, 8},   {7, 5},   {7, 6},
                                             {9, 28},  {10, 28}, {11, 17}, {12, 24}, {12, 25},
                                             {12, 26}};

// Kinds beyond the table of codes are shown as their number, so that the message about an unknown
// localization can be built without reading past the table.
String LocalizationCode(CFxLocalization::TKind kind) {
  return Byte(kind) < 3 ? String(CFxLocalization::KindCodes[kind]) : IntToStr(Integer(kind));
}

// Czech has three forms, for 1, for 2 to 4 and for the rest, with 0 and 22 in the last group;
// English has two. Any other localization code gives an empty text.
String PluralWord(Word number, StringView localization, const char16_t* one, const char16_t* twoToFour,
                  const char16_t* other, const char16_t* otherEN) {
  if (localization == u"CZ") {
    if (number == 1) return one;
    if (number >= 2 && number <= 4) return twoToFour;
    return other;
  }
  if (localization == u"EN") return number == 1 ? one : otherEN;
  return String();
}

// The settings of the date texts: the framework's, with the short date
// format and the date separator replaced where given.
TFormatSettings DateSettings(StringView shortDateFormat, const Char* dateSeparator) {
  // An empty format or a null separator pointer means "keep the framework's setting". The changes
  // are made to a local copy, which is returned.
  TFormatSettings fs = ZRLFormatSettings::New();
  if (!shortDateFormat.empty()) fs.ShortDateFormat = String(shortDateFormat);
  if (dateSeparator) fs.DateSeparator = *dateSeparator;
  return fs;
}

}  // namespace

TDateTime CFxDate::EncodeDate(Integer year, Integer month, Integer day) {
  return ZtMakeDateNearCentury(year, month, day);
}

// Monday is 1 and Sunday is 7; the week arithmetic below depends on this numbering.
Integer CFxDate::DayOfTheWeek(TDateTime date) {
  // The platform counts from Sunday (1).
  const Integer sundayFirst = rtl::DayOfWeek(date);
  return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

Integer CFxDate::QuarterForMonth(Integer month) {
  if (month >= 1 && month <= 3) return 1;
  if (month >= 4 && month <= 6) return 2;
  if (month >= 7 && month <= 9) return 3;
  return 4;
}

Integer CFxDate::HalfYearForMonth(Integer month) { return month > 6 ? 2 : 1; }

TDateTime CFxDate::StartOfMonth(Integer year, Integer month) { return EncodeDate(year, month, 1); }

TDateTime CFxDate::StartOfMonth(TDateTime date) { return StartOfMonth(ZtYearOf(date), ZtMonthOf(date)); }

TDateTime CFxDate::EndOfMonth(Integer year, Integer month) {
  // Going to the first day of the next month and one day back gives the right last day for each
  // month length, leap years included. The result is the start of that day, not its last moment.
  return AddMonths(EncodeDate(year, month, 1), 1) - 1;
}

TDateTime CFxDate::EndOfMonth(TDateTime date) { return EndOfMonth(ZtYearOf(date), ZtMonthOf(date)); }

TDateTime CFxDate::StartOfQuarter(TDateTime date) {
  // The first month of quarter q is q * 3 - 2 and the last is q * 3: May lies in quarter 2, which
  // runs from month 4 to month 6.
  return StartOfMonth(ZtYearOf(date), QuarterForMonth(ZtMonthOf(date)) * 3 - 2);
}

TDateTime CFxDate::EndOfQuarter(TDateTime date) {
  return EndOfMonth(ZtYearOf(date), QuarterForMonth(ZtMonthOf(date)) * 3);
}

TDateTime CFxDate::StartOfHalfYear(TDateTime date) {
  // Half-year h runs from month h * 6 - 5 to month h * 6, so the second one covers months 7 to 12.
  return StartOfMonth(ZtYearOf(date), HalfYearForMonth(ZtMonthOf(date)) * 6 - 5);
}

TDateTime CFxDate::EndOfHalfYear(TDateTime date) {
  return EndOfMonth(ZtYearOf(date), HalfYearForMonth(ZtMonthOf(date)) * 6);
}

bool CFxDate::IsNullDate(TDateTime value) { return CompareDateTime(value, NullDate()) == 0; }

Integer CFxDate::CompareDateTime(TDateTime a, TDateTime b) {
  // Dates are floating-point numbers, and calculated times can differ in their last bits. Values
  // less than a millisecond apart therefore count as equal.
  if (std::fabs(a - b) < kOneMillisecond) return 0;
  return a < b ? -1 : 1;
}

bool CFxDate::DateIsInPreviousMonths(TDateTime first, TDateTime second) {
  return CompareDateTime(EndOfMonth(first), StartOfMonth(second)) < 0;
}

// Counts the calendar months that lie wholly within the range, both end days included. From 15
// January to 31 March there are two, February and March. A range that ends before it starts gives
// 0.
Integer CFxDate::CountOfCalendarMonths(TDateTime from, TDateTime to) {
  TDateTime start = StartOfMonth(from);
  // A month already begun does not count, so the count starts with the next one. A time of day on
  // the 1st is enough to cause this.
  if (from > start) start = AddMonths(start, 1);
  Integer count = 0;
  // The value next - 1 is the start of the month's last day, so a range ending on that day still
  // includes the month.
  for (TDateTime next = AddMonths(start, 1); to >= next - 1; next = AddMonths(start, 1)) {
    ++count;
    start = next;
  }
  return count;
}

Integer CFxDate::WeekNumber(TDateTime date) {
  const TDateTime january1 = January1(ZtYearOf(date));
  const Integer w = DayOfTheWeek(january1);
  // Here 8 - w is the number of days from 1 January to the next Monday, and n counts the weeks
  // from that Monday, which itself has n = 1. If 1 January is a Thursday, w is 4 and that Monday
  // is 5 January; the days before it have n = 0.
  const Integer n = Integer(std::ceil((date - (8 - w) - january1 + 1) / 7));
  if (w <= 4) return n + 1;
  return n == 0 ? 53 : n;
}

TDateTime CFxDate::BeginOfWeekDate(Integer year, Integer weekNr) {
  const TDateTime january1 = January1(year);
  const Integer w = DayOfTheWeek(january1);
  const TDateTime firstMonday = w < 4 ? january1 - w + 1 : january1 - w + 8;
  return firstMonday + TDateTime(weekNr - 1) * 7;
}

TDateTime CFxDate::EasterDate(Integer year) {
  // The full Gregorian computation (the anonymous algorithm published by
  // Meeus): the century terms make it right for every Gregorian year, where
  // Gauss's rule with fixed constants holds only from 1900 to 2099.
  (void)January1(year);  // the year must be one
  const Integer a = year % 19;
  const Integer b = year / 100;
  const Integer c = year % 100;
  const Integer d = b / 4;
  const Integer e = b % 4;
  const Integer f = (b + 8) / 25;
  const Integer g = (b - f + 1) / 3;
  const Integer h = (19 * a + b - d - g + 15) % 30;
  const Integer i = c / 4;
  const Integer k = c % 4;
  const Integer l = (32 + 2 * e + 2 * i - h - k) % 7;
  const Integer m = (a + 11 * h + 22 * l) / 451;
  // Month and day are packed into one number. For 2024, h is 4, l is 5 and m is 0, so n is 123:
  // 123 / 31 gives month 3 and 123 % 31 + 1 gives day 31, which is 31 March.
  const Integer n = h + l - 7 * m + 114;
  return rtl::EncodeDate(Word(year), Word(n / 31), Word(n % 31 + 1));
}

bool CFxDate::DateIsHoliday(TDateTime date) { return DateIsHoliday(date, CFxLocalization::Current()); }

bool CFxDate::DateIsHoliday(TDateTime date, CFxLocalization::TKind kind) {
  const bool slovak = kind == CFxLocalization::lkSlovak;
  if (!slovak && kind != CFxLocalization::lkCzech && kind != CFxLocalization::lkSwitzer)
    AssertFailed(Format(SZtUnknownLocalization, {LocalizationCode(kind)}), __FILE__, __LINE__);
  const Integer year = ZtYearOf(date);
  // Must come before the steps below, since EasterDate raises an exception for a year below 1.
  if (year < 1) return false;
  // The two tables differ in length, and a span lets one loop serve both. Czech and Swiss dates
  // share the second table.
  const std::span<const std::pair<Word, Word>> fixed =
      slovak ? std::span<const std::pair<Word, Word>>(kSlovakFixed)
             : std::span<const std::pair<Word, Word>>(kCzechFixed);
  // The dates are compared exactly here and below, so the caller must pass a date without a time
  // of day.
  for (const auto& [month, day] : fixed)
    if (date == rtl::EncodeDate(Word(year), month, day)) return true;
  const TDateTime easter = EasterDate(year);
  if (date == easter + 1) return true;
  // Two days before Easter Sunday is Good Friday. It always counts for the Slovak localisation,
  // but for the other two only from 2016 on.
  if (date == easter - 2 && (slovak || year >= 2016)) return true;
  return false;
}

String CFxDate::ShortDateStr(TDateTime date) {
  return IsNullDate(date) ? String() : CFxDateTime::FormatDateTime(u"ddddd", date);
}

String CFxDate::LongDateStr(TDateTime date) {
  return IsNullDate(date) ? String() : CFxDateTime::FormatDateTime(u"dddddd", date);
}

// Both ShortDateTimeStr and TryStrToDateTime take their format from here, so a text is read in the
// same form in which it is written.
String CFxDate::ShortDateTimeFormat() {
  const TFormatSettings fs = ZRLFormatSettings::New();
  return fs.ShortDateFormat + u" " + fs.ShortTimeFormat;
}

String CFxDate::ShortDateTimeStr(TDateTime date) {
  // There is no test for the null date here, so it is formatted like any other, unlike in
  // ShortDateStr.
  return CFxDateTime::FormatDateTime(ShortDateTimeFormat(), date);
}

String CFxDate::DateToStr(TDateTime date, StringView shortDateFormat, const Char* dateSeparator) {
  return rtl::DateToStr(date, DateSettings(shortDateFormat, dateSeparator));
}

String CFxDate::DateToYYYYMMDD(TDateTime date) { return rtl::FormatDateTime(u"yyyymmdd", date); }

// Exceptions become false as well, so the caller has one kind of failure to handle; StrToDate
// turns it back into an EConvertError.
bool CFxDate::TryStrToDate(StringView text, TDateTime& date) {
  try {
    return CFxDateTime::TryStrToDateFmt(ZRLFormatSettings::New().ShortDateFormat, text, date);
  } catch (...) {
    return false;
  }
}

TDateTime CFxDate::StrToDate(StringView text) {
  TDateTime date;
  if (!TryStrToDate(text, date)) throw EConvertError(Format(SInvalidDate, {text}));
  return date;
}

bool CFxDate::TryStrToDateTime(StringView text, TDateTime& date) {
  try {
    return CFxDateTime::TryStrToDateFmt(ShortDateTimeFormat(), text, date);
  } catch (...) {
    return false;
  }
}

TDateTime CFxDate::StrToDateTime(StringView text) {
  TDateTime date;
  if (!TryStrToDateTime(text, date)) throw EConvertError(Format(SInvalidDate, {text}));
  return date;
}

TDateTime CFxDate::StrToDateEx(StringView text, StringView shortDateFormat, const Char* dateSeparator) {
  return rtl::StrToDate(text, DateSettings(shortDateFormat, dateSeparator));
}

TDateTime CFxDate::YYYYMMDDToDate(StringView text) { return YMDToDate(text); }

String CFxDate::DayDescription(Word number, StringView localization) {
  return PluralWord(number, localization, SZtDayOne, SZtDayTwoToFour, SZtDayOther, SZtDayOtherEN);
}

String CFxDate::MonthDescription(Word number, StringView localization) {
  return PluralWord(number, localization, SZtMonthOne, SZtMonthTwoToFour, SZtMonthOther,
                    SZtMonthOtherEN);
}

String CFxDate::YearDescription(Word number, StringView localization) {
  return PluralWord(number, localization, SZtYearOne, SZtYearTwoToFour, SZtYearOther, SZtYearOtherEN);
}

// The format is searched for the words NULL, DAYS and TIME in any letter case. NULL makes the null
// date an empty text, DAYS writes the value as a count of whole days and TIME adds the time of
// day. Without DAYS and TIME, the upper-cased format is used as an ordinary date format.
String CFxDate::DateToDayAndHours(StringView format, TDateTime date, StringView dayText,
                                  StringView hourText) {
  const String f = UpperCase(format);
  if (f.find(u"NULL") != String::npos && date == NullDate()) return String();
  const bool days = f.find(u"DAYS") != String::npos;
  const bool time = f.find(u"TIME") != String::npos;
  if (!days && !time) return CFxDateTime::FormatDateTime(f, date);
  String daysText, timeText;
  if (days) daysText = IntToStr(Int64(std::trunc(date)));
  if (time) {
    timeText = CFxDateTime::FormatDateTime(u"t", date);
    // A colon at index 1 means a one-digit hour, so "9:05" becomes "09:05".
    if (timeText.find(u':') == 1) timeText.insert(0, u"0");
  }
  String result = daysText;
  // The day text is added even when no day count was asked for, whereas the hour text needs a
  // time. The final Trim removes the leading space left when the day count is empty.
  if (!dayText.empty()) result += u" " + String(dayText);
  if (!timeText.empty()) {
    result += u" " + timeText;
    if (!hourText.empty()) result += u" " + String(hourText);
  }
  return Trim(result);
}

// The negated comparison also catches NaN, for which every ordering test is false; isfinite then
// stops infinity.
TDateTime CFxDate::AddHours(TDateTime date, double hours) {
  // Negative hours have no hour of the day; the day count is not cut to 16
  // bits, which would silently lose whole multiples of 65536 days.
  if (!(hours >= 0) || !std::isfinite(hours)) throw EConvertError(STimeEncodeError);
  // Splits the hours into whole days, an hour of 0 to 23 and minutes: 25.5 gives 1 day, 1 hour and
  // 30 minutes. Anything below a minute is cut off.
  const double whole = std::floor(hours);
  const double days = std::trunc(whole / 24);
  const Integer hour = Integer(whole - days * 24);
  // A hair added before cutting: 1.7 hours are 1:42, not the 1:41 that the
  // binary form of 1.7 would give.
  const Integer minutes = std::min(59, Integer(std::trunc((hours - days * 24 - hour) * 60 + 1e-7)));
  return date + days + rtl::EncodeTime(Word(hour), Word(minutes), 0, 0);
}

// Expects items of the form "yyyymmdd|yyyymmdd", with the last day belonging to the interval. An
// empty list gives no flags, several faults can be reported together, and a date that cannot be
// read raises an exception.
TztIntervalsStates CFxDate::CheckIntervalsState(rtl::TStringList* intervals) {
  ZT_ASSERT(intervals != nullptr);
  // Each interval is compared with the one before it, so they must be in order of time; for this
  // date form the text order is the same. The caller's own list is sorted.
  intervals->Sort();
  TztIntervalsStates flags;
  const TztIntervalsStates ended = ZtIntervalsStates({tistContinuous, tistDiscontinuous, tistOverlapped, tistReverted});
  TDateTime previousEnd = 0;
  for (Integer i = 0; i < intervals->Count(); ++i) {
    const String item = intervals->Strings(i);
    TDateTime first = -1, last = -1;
    const size_t bar = item.find(u'|');
    if (bar != String::npos) {
      first = YMDToDate(StringView(item).substr(0, bar));
      last = YMDToDate(StringView(item).substr(bar + 1));
    }
    if (first > last) {
      flags.set(tistReverted);
      flags.reset(tistContinuous);
    } else if (i == 0) {
      flags = ZtIntervalsStates({tistContinuous});
    } else if (first != previousEnd + 1) {
      // The next interval should start on the day after the previous end. If one ends on 31
      // January, a start on 1 February continues it, a start on 31 January overlaps it and a start
      // on 2 February leaves a gap.
      flags.set(first < previousEnd + 1 ? tistOverlapped : tistDiscontinuous);
      flags.reset(tistContinuous);
    } else if ((flags & ended).none()) {
      flags.set(tistContinuous);
    }
    // In a reverted interval the first date is the later one, so the greater of the two is taken
    // as its end.
    previousEnd = std::max(first, last);
  }
  return flags;
}

}  // namespace zt
