// The framework's oldest general routines, used all over the business code:
// object identifiers (OIDs) and their numbers, rounding by a packed rounding
// rule and by the process-wide price-rounding settings, list, token,
// character and path helpers, small Boolean and integer helpers, and the
// `CFxString` and `CFxFloat` fronts over the string and float helpers, and
// the calendar: date parts and the nearest-century year, compact yyyymmdd
// texts, and `CFxDate` (periods, week numbers, Easter and public holidays of
// the national localisation, date texts and parsing, plural words,
// durations, and the continuity check of date intervals).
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
// paths, not for this machine's file names. Week numbers follow the
// framework's own rule (see `CFxDate::WeekNumber`), which agrees with ISO
// 8601 inside a year but not always in its last and first days. Easter is
// computed for the years 1900 to 2099.
#pragma once

#include <bitset>
#include <initializer_list>

#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/iLocalization.h"
#include "zt/zrl/iZRLFloats.h"

namespace rtl {
class TStrings;
class TStringList;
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
// (assertion failure "Site constraints ~" / "Site constraints #"); the value
// 0 gives no digits ("0000000001" at site "01"). A negative value, or one
// with more digits than the OID has room for (36^8 or more at a
// two-character site, 36^9 or more at "~~" and "##"), is an assertion
// failure "Number constraints <value>".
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

// ---------------------------------------------------------------------------
// Calendar: plain routines

// The year, month or day of a date.
Integer ZtYearOf(TDateTime date);
Integer ZtMonthOf(TDateTime date);
Integer ZtDayOf(TDateTime date);
// The year (part 0), month (1) or day (2) of a date; any other part gives 0.
Integer ZtDatePart(TDateTime date, Integer part);
// A year below 100 moved into the century nearest to `currentYear`: of
// year + (currentYear div 100) x 100 and the same a hundred years earlier
// and later, the one closest to `currentYear`, on equal distance the later
// one (in 2026: 30 gives 2030, 76 gives 2076, 77 gives 1977). Other years
// stay as they are.
Integer ZtNearCenturyYear(Integer year, Integer currentYear);
// The date, a year below 100 moved into the century nearest to the current
// year (ZtNearCenturyYear). A negative part or an impossible date raises
// EConvertError "Invalid argument to date encode".
TDateTime ZtMakeDateNearCentury(Integer year, Integer month, Integer day);
// "yyyymmdd"; the date 0 gives the empty text.
String ZtDateToYMDText(TDateTime date);
// The date of an 8-character "yyyymmdd" text; another length, a field that
// is no number or an impossible date gives the null date. Never raises.
TDateTime ZtYMDTextToDate(StringView text);

// ---------------------------------------------------------------------------
// Calendar: CFxDate

// The result of a continuity check of date intervals.
enum TztIntervalsState : Byte {
  tistContinuous,
  tistDiscontinuous,
  tistOverlapped,
  tistNone,
  tistReverted
};
// A set of states, indexed by TztIntervalsState.
using TztIntervalsStates = std::bitset<5>;
inline TztIntervalsStates ZtIntervalsStates(std::initializer_list<TztIntervalsState> states) {
  TztIntervalsStates set;
  for (const TztIntervalsState s : states) set.set(s);
  return set;
}

// Plural words of the build (Slovak resource texts).
inline constexpr char16_t SZtDayOne[] = u"deň";
inline constexpr char16_t SZtDayTwoToFour[] = u"dni";
inline constexpr char16_t SZtDayOther[] = u"dní";
inline constexpr char16_t SZtDayOtherEN[] = u"dni";
inline constexpr char16_t SZtMonthOne[] = u"mesiac";
inline constexpr char16_t SZtMonthTwoToFour[] = u"mesiace";
inline constexpr char16_t SZtMonthOther[] = u"mesiacov";
inline constexpr char16_t SZtMonthOtherEN[] = u"mesiace";
inline constexpr char16_t SZtYearOne[] = u"rok";
inline constexpr char16_t SZtYearTwoToFour[] = u"roky";
inline constexpr char16_t SZtYearOther[] = u"let";
inline constexpr char16_t SZtYearOtherEN[] = u"roky";

struct CFxDate {
  CFxDate() = delete;

  // --- parts ---
  static Integer GetYear(TDateTime date) { return ZtYearOf(date); }
  static Integer GetMonth(TDateTime date) { return ZtMonthOf(date); }
  static Integer GetDay(TDateTime date) { return ZtDayOf(date); }
  static Integer DecodeDate(TDateTime date, Integer whatToReturn) { return ZtDatePart(date, whatToReturn); }
  // ZtMakeDateNearCentury (raises EConvertError for an impossible date).
  static TDateTime EncodeDate(Integer year, Integer month, Integer day);
  // 1 (Monday) .. 7 (Sunday).
  static Integer DayOfTheWeek(TDateTime date);

  // --- periods (through EncodeDate: a year below 100 moves to the nearest
  // century; impossible parts raise EConvertError) ---
  // 1 for months 1-3, 2 for 4-6, 3 for 7-9, 4 for any other value.
  static Integer QuarterForMonth(Integer month);
  // 2 for months above 6, else 1.
  static Integer HalfYearForMonth(Integer month);
  static TDateTime StartOfMonth(Integer year, Integer month);
  static TDateTime StartOfMonth(TDateTime date);
  // The last day of the month, at midnight.
  static TDateTime EndOfMonth(Integer year, Integer month);
  static TDateTime EndOfMonth(TDateTime date);
  static TDateTime StartOfQuarter(TDateTime date);
  static TDateTime EndOfQuarter(TDateTime date);
  static TDateTime StartOfHalfYear(TDateTime date);
  static TDateTime EndOfHalfYear(TDateTime date);

  // --- the null date and comparison ---
  // The date 0 (30 December 1899), the absence of a date.
  static constexpr TDateTime NullDate() { return 0; }
  // Within a millisecond of the null date.
  static bool IsNullDate(TDateTime value);
  // -1, 0 or 1; values less than a millisecond apart are equal.
  static Integer CompareDateTime(TDateTime a, TDateTime b);
  static bool Equal(TDateTime a, TDateTime b) { return CompareDateTime(a, b) == 0; }
  // True when `first` lies in an earlier calendar month than `second`.
  static bool DateIsInPreviousMonths(TDateTime first, TDateTime second);

  // --- counting ---
  // Whole calendar months inside from .. to: counting starts at the first
  // of from's month, or of the next month when from is later than that;
  // a month counts when `to` reaches its last day.
  static Integer CountOfCalendarMonths(TDateTime from, TDateTime to);

  // --- weeks ---
  // 1..53 by the framework's rule: with J the 1st of January and w its day
  // of the week, n = ceiling((date - (8 - w) - J + 1) / 7); a year starting
  // Monday to Thursday gives n + 1, another gives n, and its days before
  // the first Monday week 53. The time of day counts in the division.
  static Integer WeekNumber(TDateTime date);
  // The Monday of week `weekNr`: week 1 starts on the Monday on or before
  // the 1st of January when that is a Monday to Wednesday, else on the
  // first Monday after it.
  static TDateTime BeginOfWeekDate(Integer year, Integer weekNr);

  // --- Easter and holidays ---
  // Easter Sunday of the Gregorian calendar, right for every year (the
  // constants of Gauss's rule hold only from 1900 to 2099).
  static TDateTime EasterDate(Integer year);
  // True when the date (at midnight: a time of day never is) is a public
  // holiday of the build's localisation.
  static bool DateIsHoliday(TDateTime date);
  // The same for the given localisation; one outside the three raises the
  // assertion failure "Unknown national localization <code>".
  static bool DateIsHoliday(TDateTime date, CFxLocalization::TKind kind);

  // --- texts (the framework's format settings) ---
  // The empty text for the null date, else "ddddd" / "dddddd".
  static String ShortDateStr(TDateTime date);
  static String LongDateStr(TDateTime date);
  // The short date format, a blank and the short time format.
  static String ShortDateTimeFormat();
  static String ShortDateTimeStr(TDateTime date);
  // The date by the short date format; a non-empty `shortDateFormat`
  // replaces the format and a given `dateSeparator` the separator.
  static String DateToStr(TDateTime date, StringView shortDateFormat = {},
                          const Char* dateSeparator = nullptr);
  // "YYYYMMDD" (the null date gives "18991230").
  static String DateToYYYYMMDD(TDateTime date);

  // --- parsing ---
  // CFxDateTime::TryStrToDateFmt with the short date format; never raises.
  static bool TryStrToDate(StringView text, TDateTime& date);
  // Raises EConvertError "'<text>' is not a valid date".
  static TDateTime StrToDate(StringView text);
  // The same with the short date format, a blank and the short time
  // format (only the date fields are read: the result is a whole date).
  static bool TryStrToDateTime(StringView text, TDateTime& date);
  static TDateTime StrToDateTime(StringView text);
  // The platform's text-to-date conversion with the format and separator
  // replaced as in DateToStr; raises EConvertError.
  static TDateTime StrToDateEx(StringView text, StringView shortDateFormat = {},
                               const Char* dateSeparator = nullptr);
  // EncodeDate of characters 1-4, 5-6 and 7-8; raises EConvertError for a
  // field that is no number or an impossible date.
  static TDateTime YYYYMMDDToDate(StringView text);

  // --- words: localization "CZ" (one, two to four, other) or "EN" (one,
  // other); another localization gives the empty text ---
  static String DayDescription(Word number, StringView localization);
  static String MonthDescription(Word number, StringView localization);
  static String YearDescription(Word number, StringView localization);

  // --- durations ---
  // By the upper-cased `format`: with NULL the null date gives the empty
  // text; DAYS gives the whole days, TIME the time of day ("07:05"), joined
  // with the day and hour texts; without DAYS and TIME the date formatted
  // by the format.
  static String DateToDayAndHours(StringView format, TDateTime date, StringView dayText,
                                  StringView hourText);
  // The date plus `hours` hours and whole minutes (seconds dropped).
  // Negative or non-finite hours raise EConvertError "Invalid argument to
  // time encode".
  static TDateTime AddHours(TDateTime date, double hours);

  // --- intervals ---
  // Sorts `intervals` (texts "yyyymmdd|yyyymmdd") and tells whether they
  // follow each other day by day, leave gaps, overlap or run backwards;
  // the empty list gives the empty set. A malformed date raises
  // EConvertError; an item without "|" reads as -1 .. -1. The list must be
  // given (assertion).
  static TztIntervalsStates CheckIntervalsState(rtl::TStringList* intervals);
};

}  // namespace zt
