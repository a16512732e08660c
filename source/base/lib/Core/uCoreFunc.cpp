// The framework's general routines: OIDs, rounding by a packed rule, text,
// path and small value helpers.
#include "base/lib/Core/uCoreFunc.h"

#include <algorithm>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLBools.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLTempFunc.h"

namespace zt {

namespace {

constexpr Integer kOIDLength = 10;
constexpr Integer kSpecialDigits = 9;
constexpr StringView kDigits = ZtOIDDigits;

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
  const bool tilde = site == ZtOIDSiteTilde;
  if (!tilde && site != ZtOIDSiteHash) {
    ZT_ASSERT_MSG(!Has(site, u'~'), String(u"Site constraints ") + ZtOIDPrefixTilde);
    ZT_ASSERT_MSG(!Has(site, u'#'), String(u"Site constraints ") + ZtOIDPrefixHash);
    String digits;
    for (Int64 v = value; v > 0; v /= 36) digits += kDigits[size_t(v % 36)];
    const Integer width = std::max<Integer>(kOIDLength - Integer(site.size()), 0);
    // Cutting the high digits off would give the OID of another object.
    if (Integer(digits.size()) > width) NumberDoesNotFit(value);
    digits.append(size_t(width) - digits.size(), u'0');
    return digits + String(site);
  }
  String digits;
  for (Int64 v = value; v > 0; v /= 36) digits.insert(digits.begin(), kDigits[size_t(v % 36)]);
  if (Integer(digits.size()) > kSpecialDigits) NumberDoesNotFit(value);
  digits.insert(0, size_t(kSpecialDigits) - digits.size(), u'0');
  return (tilde ? ZtOIDPrefixTilde : ZtOIDPrefixHash) + digits;
}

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

bool ZtOIDIsUnset(StringView oid) {
  return Integer(oid.size()) != kOIDLength || oid == ZtEmptyOID || ZRLString::IsBlank(oid);
}

bool ZtOIDSystemTest(StringView oid) {
  return oid.size() >= 8 && oid[7] == u'0' && oid[0] != u'~' && oid[0] != u'#';
}

// ---------------------------------------------------------------------------
// Rounding by a packed rounding rule

const String ZtRoundTypeNames[5] = {u"Žiadne", u"Aritmeticky", u"Nahor", u"Dole",
                                    u"Aritm. s minimom"};

TZtRoundingSpec ZtPriceRounding[4] = {
    {ctArithmetic, 1, -2}, {ctArithmetic, 1, -3}, {ctArithmetic, 1, -4}, {ctArithmetic, 1, -5}};

double ZtDecimalStep(SmallInt base, ShortInt exponent) {
  return ZRLFloat::BaseAndExponentToValue(base, exponent);
}

double ZtRoundByStep(double value, TZtRoundTypes type, double step) {
  return ZRLFloat::RoundByValue(value, type, step);
}

double ZtRoundBySpec(double value, TZtRoundingSpec spec) {
  if (spec.RoundType == ctNone) return value;
  return ZtRoundByStep(value, spec.RoundType, ZtDecimalStep(spec.Base, spec.Exponent));
}

double ZtRoundPriceByKind(double value, Integer kind) {
  const Integer index = kind >= 0 && kind <= 2 ? kind : 3;
  return ZtRoundBySpec(value, ZtPriceRounding[index]);
}

// ---------------------------------------------------------------------------
// Lists, tokens and characters

String ZtAppendItem(StringView s, StringView item, StringView separator, bool withSpace) {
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

String ZtReadNextPart(StringView s, StringView separator, Integer& pos) {
  const Integer len = Integer(s.size());
  const Integer from = std::max<Integer>(pos, 1);
  const Integer at = from <= len ? ZRLString::PosEx(separator, s, from) : 0;
  if (at == 0) {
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
  const size_t from = size_t(std::max<Integer>(pos, 1) - 1);
  return from < s.size() ? String(s.substr(from)) : String();
}

String ZtFirstChars(StringView s, Integer n) { return ZRLString::Left(s, n); }
String ZtLastChars(StringView s, Integer n) { return ZRLString::Right(s, n); }
String ZtLeftPad(StringView s, Integer length, Char ch) { return ZRLString::PadL(s, length, ch); }
String ZtRightPad(StringView s, Integer length, Char ch) { return ZRLString::PadR(s, length, ch); }
bool ZtTextIsVoid(StringView s) { return ZRLString::IsBlank(s); }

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

String ZtEnsureBackslash(StringView s) {
  String out(s);
  if (!EndsWithDelimiter(out)) out += u'/';
  return out;
}

String ZtWithBackslash(StringView s) { return ZtEnsureBackslash(s); }

String ZtDropBackslash(StringView s) {
  if (EndsWithDelimiter(s)) s.remove_suffix(1);
  return String(s);
}

String ZtTidyDirPath(StringView s) {
  const String t = rtl::Trim(s);
  return t.empty() ? t : ZtEnsureBackslash(t);
}

namespace {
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
bool ZtTrueFalseToBool(StringView s) { return AnsiUpperCase(s) == AnsiUpperCase(u"True"); }

String ZtFloatToDotText(double value) { return CFxFloat::FloatToStr(value, u'.'); }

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

String CFxString::Append(String& to, StringView what, StringView delimiter) {
  to = ZtAppendItem(to, what, delimiter, false);
  return to;
}

String CFxString::AppendLines(String& to, StringView what) { return Append(to, what, u"\r\n"); }

String CFxString::Prepend(String& to, StringView what, StringView delimiter) {
  to = ZtAppendItem(what, to, delimiter, false);
  return to;
}

String CFxString::PrependLines(String& to, StringView what) { return Prepend(to, what, u"\r\n"); }

String CFxString::ExcludeChars(StringView text, StringView chars, StringView replacement) {
  String out;
  out.reserve(text.size());
  for (const Char c : text) {
    if (Has(chars, c)) out += replacement;
    else out += c;
  }
  return out;
}

String CFxString::GetBefore(StringView text, StringView separators) {
  const Integer p = ZRLString::CharPos(separators, text);
  return String(p == 0 ? text : text.substr(0, size_t(p - 1)));
}

Integer CFxString::PosRight(StringView subStr, StringView str) {
  if (subStr.empty()) return 0;
  const size_t p = str.rfind(subStr);
  return p == StringView::npos ? 0 : Integer(p + 1);
}

String CFxString::IndentLines(StringView what, StringView indent) {
  // The lines as a string list reads them: a final line break ends the last
  // line and starts no new one.
  String out;
  size_t i = 0;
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
  while (true) {
    const String token = ZRLToken::GetToken(rest, separators);
    if (token.empty()) break;
    list->Add(token);
  }
}

bool CFxString::AnsiSearchTokensInText(StringView searching, StringView searched) {
  const String text = ZRLEncoding::RemoveDiacritics(AnsiLowerCase(searched));
  String rest(searching);
  auto next = [&rest] {
    return ZRLEncoding::RemoveDiacritics(AnsiLowerCase(ZRLToken::GetToken(rest, u" ")));
  };
  for (String token = next(); !ZRLString::IsBlank(token); token = next())
    if (text.find(token) == String::npos) return false;
  return true;
}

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

}  // namespace zt
