// The framework's text toolbox.
#include "zt/zrl/iZRLStrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlRandom.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlVariant.h"
#include "platform/winapi/WinCodePages.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLEncodings.h"

namespace zt {

namespace {

// Holds the framework's text helpers: searching, cutting, padding, splitting, quoting, tokens,
// base-64 text and raw character buffers. Positions given to and returned by callers are 1-based
// with 0 for "not found", while the code inside works with 0-based offsets. Most functions return
// a new string, but the TrapStr and GetToken families cut the piece they return out of the
// caller's string, so repeated calls walk through a text. Case-blind work mostly goes through the
// platform's locale-aware functions.
constexpr StringView kWordSeparators = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";
// Guards the table against a slip in its escapes, each of which must yield one character.
// Underscore, letters and digits are not in it, so "my_name1" is one word.
static_assert(kWordSeparators.size() == 31);

// Counted by SpecCharCount; the plain quotation mark and apostrophe are not
// in it, their typographic right-hand forms are.
constexpr StringView kSpecialChars =
    u" \u201D#$%&\u2019()*+,-./:;<=>?@[\\]^_`{|!}~";
static_assert(kSpecialChars.size() == 33);

constexpr StringView kRandomChars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool Contains(StringView chars, Char c) { return chars.find(c) != StringView::npos; }

// "Copy" of the platform: characters from 0-based `start`, at most `count`,
// clamped to the text.
String Sub(StringView s, Int64 start, Int64 count) {
  // A negative start moves to 0 without shortening the count: start -2 with count 2 on "abc" gives
  // "ab". The 64-bit arguments let callers pass differences and sizes without overflow.
  if (start < 0) start = 0;
  if (start >= Int64(s.size()) || count <= 0) return {};
  return String(s.substr(size_t(start), size_t(std::min<Int64>(count, Int64(s.size()) - start))));
}

// 1-based position of `sub` in `s` (0 when absent or sub empty).
Integer PosOf(StringView sub, StringView s) {
  // An empty search text would match at offset 0 and be reported as position 1.
  if (sub.empty()) return 0;
  const size_t p = s.find(sub);
  return p == StringView::npos ? 0 : Integer(p + 1);
}

bool IsWordSep(Char c) { return Contains(kWordSeparators, c); }

}  // namespace

bool ZRLString::IsWordSeparator(Char c) { return IsWordSep(c); }

// ---------------------------------------------------------------------------
// Forwards

String ZRLString::DupeString(StringView text, Integer count) {
  String out;
  if (count <= 0 || text.empty()) return out;
  out.reserve(text.size() * size_t(count));
  for (Integer i = 0; i < count; ++i) out += text;
  return out;
}

String ZRLString::AnsiUpperCase(StringView s) { return rtl::AnsiUpperCase(s); }
String ZRLString::AnsiLowerCase(StringView s) { return rtl::AnsiLowerCase(s); }

Integer ZRLString::Pos(StringView sub, StringView s) { return PosOf(sub, s); }

// The offset is 1-based, and the result counts from the start of the whole text, not from the
// offset: looking for "a" in "banana" from 3 gives 4.
Integer ZRLString::PosEx(StringView sub, StringView s, Integer offset) {
  if (sub.empty() || offset < 1 || size_t(offset) > s.size()) return 0;
  const size_t p = s.find(sub, size_t(offset - 1));
  return p == StringView::npos ? 0 : Integer(p + 1);
}

// Null counts as an empty text.
Integer ZRLString::StrLen(const char* text) { return text ? Integer(std::strlen(text)) : 0; }

Integer ZRLString::StrLen(const Char* text) {
  return text ? Integer(std::char_traits<Char>::length(text)) : 0;
}

void ZRLString::SetLength(String& s, Integer length) { s.resize(size_t(std::max(length, 0))); }

void ZRLString::SetLength(AnsiString& s, Integer length) {
  std::string bytes = s.Bytes();
  // The length counts bytes, not characters. Bytes added by growing are zero, and a negative
  // length empties the string.
  bytes.resize(size_t(std::max(length, 0)));
  s = AnsiString(std::move(bytes), s.CodePage());
}

bool ZRLString::TryStrToInt(StringView text, Integer& value) { return rtl::TryStrToInt(text, value); }
Integer ZRLString::StrToInt(StringView text) { return rtl::StrToInt(text); }
Int64 ZRLString::StrToInt64(StringView text) { return rtl::StrToInt64(text); }
Integer ZRLString::StrToIntDef(StringView text, Integer def) { return rtl::StrToIntDef(text, def); }
Int64 ZRLString::StrToInt64Def(StringView text, Int64 def) { return rtl::StrToInt64Def(text, def); }
bool ZRLString::StrToBool(StringView text) { return rtl::StrToBool(text); }
String ZRLString::IntToStr(Integer value) { return rtl::IntToStr(Int64(value)); }
String ZRLString::IntToStr(Int64 value) { return rtl::IntToStr(value); }
String ZRLString::VarToStr(const Variant& value) { return rtl::VarToStr(value); }
String ZRLString::CurrToStr(Currency value) { return rtl::CurrToStr(value); }
Currency ZRLString::StrToCurr(StringView text) { return rtl::StrToCurr(text); }
Currency ZRLString::StrToCurrDef(StringView text, Currency def) { return rtl::StrToCurrDef(text, def); }

bool ZRLString::Same(StringView text1, StringView text2, bool caseSensitive) {
  return caseSensitive ? text1 == text2 : SameText(text1, text2);
}

Integer ZRLString::CompareStrWithStringSort(StringView s1, StringView s2, bool useLocale) {
  if (!useLocale) return CompareStringInvariant(s1, s2, false);
  try {
    return rtl::AnsiCompareStr(s1, s2);
  } catch (const Exception&) {
    // A failing locale comparison is reported as -2 instead of raised, so a caller that looks only
    // at the sign sees "less than".
    return -2;
  }
}

Integer ZRLString::CompareTextWithStringSort(StringView s1, StringView s2, bool useLocale) {
  if (!useLocale) return CompareStringInvariant(s1, s2, true);
  try {
    return rtl::AnsiCompareText(s1, s2);
  } catch (const Exception&) {
    return -2;
  }
}

// ---------------------------------------------------------------------------
// Classes and counts

Integer ZRLString::DigitCount(StringView s) {
  return Integer(std::count_if(s.begin(), s.end(), IsDecimalDigit));
}

Integer ZRLString::CapsLetterCount(StringView s) {
  return Integer(std::count_if(s.begin(), s.end(), IsUpperLetter));
}

Integer ZRLString::LowLetterCount(StringView s) {
  return Integer(std::count_if(s.begin(), s.end(), IsLowerLetter));
}

Integer ZRLString::SpecCharCount(StringView s) {
  return Integer(std::count_if(s.begin(), s.end(), [](Char c) { return Contains(kSpecialChars, c); }));
}

Integer ZRLString::CharCount(Char ch, StringView s) { return Integer(std::count(s.begin(), s.end(), ch)); }

// Every character up to and including the space counts as blank, control characters too. An empty
// text is blank.
bool ZRLString::IsBlank(StringView s) {
  return std::all_of(s.begin(), s.end(), [](Char c) { return c <= u' '; });
}

// Narrower than IsBlank: only CR, LF, tab and space count, so a vertical tab makes the text
// non-blank here.
bool ZRLString::IsBlankEx(StringView s) {
  return std::all_of(s.begin(), s.end(), [](Char c) { return Contains(u"\r\n\t ", c); });
}

// True for an empty text, as no character fails the test; IsInteger rules that case out itself.
bool ZRLString::IsNumeric(StringView s) {
  return std::all_of(s.begin(), s.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
}

bool ZRLString::IsInteger(StringView s) {
  if (s.empty()) return false;
  // The size test keeps a lone sign from passing: "+" falls through to IsNumeric and fails there.
  // Only the form is checked, so a long run of digits may still be out of range for an Integer.
  if (s.size() >= 2 && (s[0] == u'+' || s[0] == u'-')) return IsNumeric(s.substr(1));
  return IsNumeric(s);
}

// Takes digits of either case, of odd or even number, and an empty text.
bool ZRLString::IsHexString(StringView s) {
  return std::all_of(s.begin(), s.end(), [](Char c) {
    const Char l = AsciiLower(c);
    return (l >= u'0' && l <= u'9') || (l >= u'a' && l <= u'f');
  });
}

// Recognises hex text of little-endian UTF-16 whose high bytes are all zero, four digits to a
// character: "41004200" passes as "AB". The test for a multiple of 4 comes first because the loop
// reads up to s[i + 3].
bool ZRLString::IsWideHexString(StringView s) {
  if (!IsHexString(s) || s.size() % 4 != 0) return false;
  for (size_t i = 0; i < s.size(); i += 4)
    if (s[i + 2] != u'0' || s[i + 3] != u'0') return false;
  return true;
}

bool ZRLString::ValidateThruPattern(StringView s, const TSysCharSet& pattern) {
  // The range test must come before the set lookup, since the set is only asked about characters
  // up to 0xFF.
  return std::all_of(s.begin(), s.end(), [&](Char c) { return c <= 0xFF && pattern.test(c); });
}

// ---------------------------------------------------------------------------
// Positions

Integer ZRLString::CharPos(StringView chars, StringView s) {
  // The first argument is a set of characters, not a text to find: ",;" in "a;b,c" gives 2.
  for (size_t i = 0; i < s.size(); ++i)
    if (Contains(chars, s[i])) return Integer(i + 1);
  return 0;
}

Integer ZRLString::CharPosR(StringView chars, StringView s) {
  // Testing before decrementing lets the unsigned index run from the last character down to 0
  // without wrapping around.
  for (size_t i = s.size(); i-- > 0;)
    if (Contains(chars, s[i])) return Integer(i + 1);
  return 0;
}

// Returns 0 both for an empty text and for one made up wholly of the given characters.
Integer ZRLString::CharPosInv(StringView chars, StringView s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (!Contains(chars, s[i])) return Integer(i + 1);
  return 0;
}

Integer ZRLString::CharPosInvR(StringView chars, StringView s) {
  for (size_t i = s.size(); i-- > 0;)
    if (!Contains(chars, s[i])) return Integer(i + 1);
  return 0;
}

Integer ZRLString::PosAtR(StringView sub, StringView s) {
  // A reverse search for an empty text would report the end of s as a match.
  if (sub.empty()) return 0;
  const size_t p = s.rfind(sub);
  return p == StringView::npos ? 0 : Integer(p + 1);
}

Integer ZRLString::Search(StringView s, StringView sub, TZRLSROptions options, Integer first) {
  String text, pattern;
  if (options.Contains(srCase)) {
    text = String(s);
    pattern = String(sub);
  } else {
    text = rtl::AnsiUpperCase(s);
    pattern = rtl::AnsiUpperCase(sub);
  }
  if (pattern.empty()) return 0;
  StringView remaining(text);
  // The start is 1-based; values below 1 count as 1, and one past the end leaves nothing to
  // search, which gives 0.
  remaining = remaining.substr(std::min(size_t(std::max(first, 1) - 1), remaining.size()));
  size_t consumed = 0;
  while (!remaining.empty()) {
    const size_t p = remaining.find(pattern);
    if (p == StringView::npos) return 0;
    bool accept = true;
    if (options.Contains(srWord)) {
      const bool leftOk = p == 0 || IsWordSep(remaining[p - 1]);
      const StringView after = remaining.substr(p + pattern.size());
      const bool rightOk = after.empty() || IsWordSep(after[0]);
      accept = leftOk && rightOk;
    }
    // p is relative to the remaining text, so what was cut off before is added back. Searching
    // "concat cat" for the word "cat" rejects the hit inside "concat", sets consumed to 6, then
    // finds p = 1 and returns 8.
    if (accept) return Integer(consumed + p + 1);
    consumed += p + pattern.size();
    remaining = remaining.substr(p + pattern.size());
  }
  return 0;
}

String ZRLString::SearchReplace(StringView s, StringView sub, StringView replacement,
                                TZRLSROptions options) {
  // Needs no initial value, because the other overload sets it to 0 before anything else.
  Integer count;
  return SearchReplace(s, sub, replacement, options, count);
}

String ZRLString::SearchReplace(StringView s, StringView sub, StringView replacement,
                                TZRLSROptions options, Integer& count) {
  count = 0;
  // An empty search text would match at every position without moving forward, so the loop would
  // not end.
  if (sub.empty()) return String(s);
  const bool exact = options.Contains(srCase);
  // Hits are found in this folded copy but cut out of s by the same offsets, which relies on
  // folding keeping the length unchanged.
  const String cmpText = exact ? String(s) : rtl::AnsiUpperCase(s);
  const String cmpSub = exact ? String(sub) : rtl::AnsiUpperCase(sub);
  String result;
  result.reserve(s.size());
  size_t pos = 0;  // start of the remaining text, in both copies
  while (true) {
    const size_t hit = cmpText.find(cmpSub, pos);
    if (hit == String::npos) break;
    const bool atStart = hit == pos;
    result.append(s.substr(pos, hit - pos));
    const size_t end = hit + cmpSub.size();
    bool accept = true;
    if (options.Contains(srWord)) {
      const bool leftOk = atStart || (!result.empty() && IsWordSep(result.back()));
      const bool rightOk = end >= s.size() || IsWordSep(s[end]);
      accept = leftOk && rightOk;
    }
    if (accept) {
      result.append(replacement);
      ++count;
    } else {
      // Copied from s and not from cmpText, so a rejected hit keeps its own spelling.
      result.append(s.substr(hit, cmpSub.size()));
    }
    // Going on behind the hit means that hits do not overlap and inserted text is not searched
    // again: replacing each "aa" in "aaa" by "b" gives "ba".
    pos = end;
    if (!options.Contains(srAll)) break;
  }
  result.append(s.substr(std::min(pos, s.size())));
  return result;
}

// ---------------------------------------------------------------------------
// Prefixes, suffixes, parts

String ZRLString::Left(StringView text, Integer n) { return Sub(text, 0, n); }

String ZRLString::Right(StringView text, Integer n) {
  if (n <= 0) return {};
  const Int64 len = Int64(text.size());
  // A count beyond the length starts at 0 and returns the whole text.
  return Sub(text, std::max<Int64>(len - n, 0), n);
}

// Returns everything from the 1-based position p onward: p = 3 on "abcd" gives "cd". Values below
// 1 count as 1.
String ZRLString::Rest(StringView s, Integer p) { return Sub(s, Int64(std::max(p, 1)) - 1, Int64(s.size())); }

String ZRLString::EnsureNoPrefix(StringView prefix, StringView text) {
  // Compares case-blind and takes off one occurrence only. The size test comes first so that equal
  // lengths are compared.
  if (prefix.size() <= text.size() && rtl::AnsiSameText(text.substr(0, prefix.size()), prefix))
    return String(text.substr(prefix.size()));
  return String(text);
}

String ZRLString::EnsureNoSuffix(StringView suffix, StringView text) {
  if (suffix.size() <= text.size() &&
      rtl::AnsiSameText(text.substr(text.size() - suffix.size()), suffix))
    return String(text.substr(0, text.size() - suffix.size()));
  return String(text);
}

String ZRLString::RemovePrefix(StringView prefix, StringView text) {
  // Only the text's part is upper-cased, so the prefix must be passed in upper case: "T" is
  // removed from "tName", while "t" matches nothing.
  if (prefix.size() <= text.size() && UpperCase(text.substr(0, prefix.size())) == prefix)
    return String(text.substr(prefix.size()));
  return String(text);
}

String ZRLString::RemoveSufix(StringView suffix, StringView text) {
  // As in RemovePrefix, the suffix must already be in upper case to match.
  if (suffix.size() <= text.size() && UpperCase(text.substr(text.size() - suffix.size())) == suffix)
    return String(text.substr(0, text.size() - suffix.size()));
  return String(text);
}

String ZRLString::AddSuffix(StringView suffix, StringView text) {
  String out(text);
  // This test respects case, unlike the one in EnsureNoSuffix: adding ".txt" to "a.TXT" gives
  // "a.TXT.txt".
  if (!(suffix.size() <= text.size() && text.substr(text.size() - suffix.size()) == suffix))
    out += suffix;
  return out;
}

String ZRLString::UpperFirstCharacter(StringView text) {
  String out(text);
  if (!out.empty()) out[0] = AsciiUpper(out[0]);
  return out;
}

String ZRLString::GetDelimitedSubstr(StringView s, StringView left, StringView right,
                                     bool allowOpenEnd) {
  if (left.empty()) return {};
  const size_t p = s.find(left);
  if (p == StringView::npos) return {};
  const StringView after = s.substr(p + left.size());
  // Looks for the right mark only behind the left one, so "a[b]c" with "[" and "]" gives "b". An
  // empty right mark counts as not found, which leaves the decision to allowOpenEnd.
  const size_t q = right.empty() ? StringView::npos : after.find(right);
  if (q == StringView::npos) return allowOpenEnd ? String(after) : String();
  return String(after.substr(0, q));
}

void ZRLString::FillChar(String& s, Integer index, Integer count, Char ch) {
  ZT_ASSERT(index >= 1);
  if (size_t(index) > s.size() || count <= 0) return;
  const size_t start = size_t(index) - 1;
  // The text is overwritten but never lengthened: 10 times "x" from position 4 of "abcde" gives
  // "abcxx".
  const size_t n = std::min(size_t(count), s.size() - start);
  std::fill_n(s.begin() + std::ptrdiff_t(start), n, ch);
}

String ZRLString::StripNonAlphaNumeric(StringView s) {
  String out;
  for (Char c : s)
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) out += c;
  return out;
}

String ZRLString::RemoveDuplicateCharacters(StringView s, StringView chars) {
  String result(s);
  for (Char c : chars) {
    // Each pass turns pairs into single characters, so a run of 5 shrinks to 3, then 2, then 1.
    const String doubled(2, c);
    const String single(1, c);
    // Each pass shortens the text, so this ends.
    while (result.find(doubled) != String::npos) result = SearchReplace(result, doubled, single, {srAll});
  }
  return result;
}

String ZRLString::SortChars(StringView s) {
  String out(s);
  // The comparison ignores case, so "b" and "B" rank equal; the stable sort keeps such characters
  // in their original order.
  std::stable_sort(out.begin(), out.end(), [](Char a, Char b) {
    return rtl::AnsiCompareText(StringView(&a, 1), StringView(&b, 1)) < 0;
  });
  return out;
}

String ZRLString::Random(Integer len) {
  String out;
  // The index runs from 0 to 35, one place for each digit and capital letter. A length of 0 or
  // less gives an empty text.
  for (Integer i = 0; i < len; ++i) out += kRandomChars[size_t(rtl::Random(Integer(kRandomChars.size())))];
  return out;
}

String ZRLString::Replicate(Char ch, Integer len) { return len <= 0 ? String() : String(size_t(len), ch); }

String ZRLString::EncodeNotAsciiAsHex(StringView s, StringView prefix) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String out;
  out.reserve(s.size());
  for (Char c : s) {
    if (c < 0x80) {
      out += c;
      continue;
    }
    out += prefix;
    // Writes four hex digits, highest first: with the prefix "#", "é" becomes "#00E9". A character
    // outside the basic plane is two UTF-16 units and so gives two prefixed groups.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Padding

String ZRLString::PadL(StringView s, Integer n, Char ch) {
  // A text that is already long enough is cut to its first n characters, so the result has exactly
  // n of them. Padding "7" to 3 with "0" gives "007".
  if (Int64(s.size()) >= n) return Left(s, n);
  return Replicate(ch, n - Integer(s.size())) + String(s);
}

String ZRLString::PadR(StringView s, Integer n, Char ch) {
  // Cuts from the same side as PadL: the start of the text is kept.
  if (Int64(s.size()) >= n) return Left(s, n);
  return String(s) + Replicate(ch, n - Integer(s.size()));
}

String ZRLString::PadC(StringView s, Integer n, Char ch) {
  const auto len = Integer(s.size());
  // Too long a text keeps its middle: "abcdef" at width 2 starts at (6 - 2) / 2 = 2 and gives
  // "cd".
  if (len >= n) return Sub(s, (len - std::max(n, 0)) / 2, n);
  const Integer k = (n - len) / 2;
  String out = Replicate(ch, k) + String(s) + Replicate(ch, k);
  // An odd difference leaves one place open, which is filled on the right: "ab" at width 5 with
  // "-" gets one on each side, then one more, giving "-ab--".
  if (Integer(out.size()) < n) out += ch;
  return out;
}

// ---------------------------------------------------------------------------
// Splitting, joining, trapping

void ZRLString::Split(StringView text, StringView delimiter, IZtList<String>* list) {
  ZT_ASSERT(list != nullptr);
  list->Clear();
  // An empty delimiter would match without moving forward, so the text is taken as a single item.
  if (delimiter.empty()) {
    if (!text.empty()) list->Add(String(text));
    return;
  }
  size_t pos = 0;
  while (true) {
    const size_t hit = text.find(delimiter, pos);
    if (hit == StringView::npos) break;
    list->Add(String(text.substr(pos, hit - pos)));
    pos = hit + delimiter.size();
  }
  // Empty parts inside the text are kept, but not one after a final delimiter: "a;;b;" gives "a",
  // "" and "b".
  if (pos < text.size()) list->Add(String(text.substr(pos)));
}

IPtr<IZtListString> ZRLString::Split(StringView text, StringView delimiter) {
  IPtr<IZtListString> list(NewObject<TZtListString>());
  Split(text, delimiter, list.get());
  return list;
}

String ZRLString::Join(TStrings* list, StringView delimiter) {
  String out;
  if (!list) return out;
  for (Integer i = 0, n = list->Count(); i < n; ++i) {
    // The delimiter is added only once something non-blank has been written, so leading blank
    // items get none: "", "a", "" joined with "," give "a,".
    if (!IsBlank(out)) out += delimiter;
    out += list->Strings(i);
  }
  return out;
}

String ZRLString::Join(IZtList<String>* list, StringView delimiter, bool addApostrophe) {
  String out;
  if (!list) return out;
  for (Integer i = 0, n = list->GetCount(); i < n; ++i) {
    if (!IsBlank(out)) out += delimiter;
    out += addApostrophe ? QuotedStr(list->GetItem(i)) : list->GetItem(i);
  }
  return out;
}

String ZRLString::Join(IZtHashSet<String>* set, StringView delimiter,
                       const std::function<String(const String&)>& modify) {
  String out;
  if (!set) return out;
  const auto items = set->GetEnumerator();
  while (items->MoveNext()) {
    // Tests for empty, not blank, so here a first item of only spaces is followed by a delimiter.
    // The order of the parts is that of the set's enumerator.
    if (!out.empty()) out += delimiter;
    out += modify ? modify(items->GetCurrent()) : items->GetCurrent();
  }
  return out;
}

String ZRLString::TrapStr(String& s, Char separator) {
  // Cuts the first field out of s together with its separator: "a;b;c" returns "a" and leaves
  // "b;c".
  const size_t p = s.find(separator);
  String result;
  if (p == String::npos) {
    // Without a separator the whole text is the last field, and the swap with the empty result
    // leaves s empty, which ends loops such as the one in TrapStrToStrings.
    result.swap(s);
  } else {
    result = s.substr(0, p);
    s.erase(0, p + 1);
  }
  return result;
}

String ZRLString::TrapStrTrim(String& s, Char separator) { return Trim(TrapStr(s, separator), u" \t"); }

void ZRLString::TrapStrToStrings(String s, Char separator, TStrings* list) {
  ZT_ASSERT(list != nullptr);
  // The text is a by-value copy because the loop uses it up. A final separator adds no empty item,
  // while a leading one does: ";a;" gives "" and "a".
  list->Clear();
  while (!s.empty()) list->Add(TrapStr(s, separator));
}

String ZRLString::Trim(StringView s, StringView chars) { return TrimL(TrimR(s, chars), chars); }

String ZRLString::TrimL(StringView s, StringView chars) {
  size_t i = 0;
  while (i < s.size() && Contains(chars, s[i])) ++i;
  return String(s.substr(i));
}

String ZRLString::TrimR(StringView s, StringView chars) {
  size_t n = s.size();
  while (n > 0 && Contains(chars, s[n - 1])) --n;
  return String(s.substr(0, n));
}

// ---------------------------------------------------------------------------
// Quoting

String ZRLString::QuotedStr(StringView v) { return u"'" + String(v) + u"'"; }

String ZRLString::DoubleQuotedStr(StringView v) { return u"\"" + String(v) + u"\""; }

String ZRLString::QuotedStrIfNeed(StringView v) {
  // The size test keeps a lone apostrophe from counting as both the opening and the closing one.
  // Only the two ends are looked at.
  if (v.size() >= 2 && v.front() == u'\'' && v.back() == u'\'') return String(v);
  return QuotedStr(v);
}

String ZRLString::DeQuotedStr(StringView v) {
  // Removes just the outer pair; apostrophes inside stay as they are, doubled ones included.
  if (v.size() >= 2 && v.front() == u'\'' && v.back() == u'\'') return String(v.substr(1, v.size() - 2));
  return String(v);
}

String ZRLString::SysQuotedStrWhenContainsChars(StringView s, StringView chars) {
  // Only the given characters trigger quoting; an apostrophe does so only when it is among them.
  // With a space given, "it's ok" becomes 'it''s ok'.
  if (CharPos(chars, s) == 0) return String(s);
  String out = u"'";
  for (Char c : s) {
    out += c;
    if (c == u'\'') out += c;
  }
  out += u'\'';
  return out;
}

// ---------------------------------------------------------------------------
// Bytes

TBytes ZRLString::BytesOf(StringView s) { return TEncoding::Unicode()->GetBytes(s); }

String ZRLString::UnicodeStringOf(const TBytes& bytes) { return TEncoding::Unicode()->GetString(bytes); }

AnsiString ZRLString::AnsiStringOf(const TBytes& bytes) {
  return AnsiString::FromString(TEncoding::ANSI()->GetString(bytes), CP_ACP);
}

TZtAnsiString ZRLString::ZtAnsiStringOf(const TBytes& bytes) {
  // Falls back to the platform's ANSI encoding as long as no framework encoding is set.
  TEncoding* const ansi = ZtAnsiEncoding ? ZtAnsiEncoding : TEncoding::ANSI();
  return TZtAnsiString(StringView(ansi->GetString(bytes)));
}

AnsiString ZRLAnsiString::LowerCase(const AnsiString& s) {
  std::string bytes = s.Bytes();
  // Only the bytes A to Z change, independent of locale, and the code page is carried over.
  for (char& c : bytes)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return AnsiString(std::move(bytes), s.CodePage());
}

// ---------------------------------------------------------------------------
// Tokens

String ZRLToken::GetToken(String& s, StringView separators) {
  // Skips separators on both sides of the token, so with " ," the text " a, b" returns "a" and
  // leaves "b". An empty result therefore means that no token was left.
  size_t start = 0;
  while (start < s.size() && Contains(separators, s[start])) ++start;
  size_t end = start;
  while (end < s.size() && !Contains(separators, s[end])) ++end;
  String token = s.substr(start, end - start);
  size_t next = end;
  while (next < s.size() && Contains(separators, s[next])) ++next;
  s.erase(0, next);
  return token;
}

bool ZRLToken::GetToken(String& s, StringView separators, String& token, bool ignoreBlank) {
  if (ignoreBlank) {
    size_t start = 0;
    while (start < s.size() && Contains(separators, s[start])) ++start;
    // With ignoreBlank a text of separators only becomes empty here and then ends in the false
    // result below.
    s.erase(0, start);
  }
  size_t p = 0;
  while (p < s.size() && !Contains(separators, s[p])) ++p;
  if (p == s.size()) {
    // Tells a last token from an exhausted text. After "a;" has given "a" the text is empty, so
    // the next call returns false and no empty final token is reported.
    const bool any = !s.empty();
    token.swap(s);
    // The swap has put the caller's old token into s, so it must be cleared or it would be read as
    // further input.
    s.clear();
    return any;
  }
  token = s.substr(0, p);
  size_t next = p + 1;  // exactly the one separator found...
  if (ignoreBlank)      // ...or every separator that follows
    while (next < s.size() && Contains(separators, s[next])) ++next;
  s.erase(0, next);
  return true;
}

String ZRLToken::GetTokenR(String& s, StringView separators) {
  // Mirror image of GetToken, working from the right end: "a b c " split at spaces returns "c" and
  // leaves "a b".
  size_t end = s.size();
  while (end > 0 && Contains(separators, s[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !Contains(separators, s[start - 1])) --start;
  String token = s.substr(start, end - start);
  size_t keep = start;
  while (keep > 0 && Contains(separators, s[keep - 1])) --keep;
  s.erase(keep);
  return token;
}

void ZRLToken::TokenToStrings(String s, Char separator, TStrings* list, bool ignoreBlank) {
  ZT_ASSERT(list != nullptr);
  // With ignoreBlank "a;;b" gives two items, without it three, the middle one empty.
  list->Clear();
  const Char seps[1] = {separator};
  String token;
  while (GetToken(s, StringView(seps, 1), token, ignoreBlank)) list->Add(token);
}

void ZRLToken::TokenToStringsX(String s, StringView separators, TStrings* list, bool clearList) {
  ZT_ASSERT(list != nullptr);
  if (clearList) list->Clear();
  while (true) {
    String token = GetToken(s, separators);
    // GetToken returns an empty token only when none is left, so this ends the loop without losing
    // later tokens.
    if (token.empty()) break;
    list->Add(token);
  }
}

String ZRLToken::TokenFromStrings(Char separator, TStrings* list) {
  return TokenFromStringsX(StringView(&separator, 1), list);
}

String ZRLToken::TokenFromStringsX(StringView separator, TStrings* list) {
  String out;
  if (!list) return out;
  for (Integer i = 0, n = list->Count(); i < n; ++i) {
    // Tests what has been written, not the index, so empty items at the start get no separator.
    if (!out.empty()) out += separator;
    out += list->Strings(i);
  }
  return out;
}

// Splits at ";" and ",", counts equal tokens and writes them in sorted order, with the count in
// brackets where it is above 1: "b;a;b" gives "a; b(2)".
String ZRLToken::CompactTokenedString(String s) {
  // A sorted list that ignores duplicates and compares case-blind in the
  // user's locale: "a" and "A" are one token, spelt as first met.
  const auto tokens = CFxCollectionsFactory<Integer>::NewStrings();
  tokens->SetDuplicates(dupIgnore);
  tokens->SetSorted(true);
  while (!ZRLString::IsBlank(s)) {
    const String token = GetToken(s, u";,");
    Integer index;
    if (tokens->Find(token, index))
      tokens->SetDataValue(index, tokens->GetDataValue(index) + 1);
    else
      tokens->AddData(token, 1);
  }
  String out;
  for (Integer i = 0, n = tokens->GetCount(); i < n; ++i) {
    if (i > 0) out += u"; ";
    out += tokens->GetString(i);
    const Integer count = tokens->GetDataValue(i);
    if (count > 1) out += u"(" + rtl::IntToStr(Int64(count)) + u")";
  }
  return out;
}

// ---------------------------------------------------------------------------
// Base64

namespace {

// The position of a character is the 6-bit value it stands for; Base64Value is the inverse and
// must stay in step with it.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(Byte b) {
  if (b >= 'A' && b <= 'Z') return b - 'A';
  if (b >= 'a' && b <= 'z') return b - 'a' + 26;
  if (b >= '0' && b <= '9') return b - '0' + 52;
  if (b == '+') return 62;
  if (b == '/') return 63;
  return -1;
}

}  // namespace

String ZRLBase64::EncodeBase64(const TBytes& bytes) {
  String out;
  // Every started group of 3 bytes takes 4 characters, so 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs 3 bytes into 24 bits, first byte highest, which the loop below takes apart again as
    // four 6-bit values.
    const unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += Char(kBase64[(v >> shift) & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits and their places are filled with "=": the single byte
    // 0x4D gives the values 19 and 16, hence "TQ==".
    unsigned v = unsigned(bytes[i]) << 16;
    if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
    out += Char(kBase64[(v >> 18) & 63]);
    out += Char(kBase64[(v >> 12) & 63]);
    out += rest == 2 ? Char(kBase64[(v >> 6) & 63]) : u'=';
    out += u'=';
  }
  return out;
}

String ZRLBase64::EncodeBase64(TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  // The whole content is encoded, wherever the stream stands; the position is put back once the
  // read is done.
  const Int64 position = stream->Position();
  stream->SetPosition(0);
  TBytes bytes;
  stream->ReadBuffer(bytes, Integer(stream->Size()));
  stream->SetPosition(position);
  return EncodeBase64(bytes);
}

TBytes ZRLBase64::DecodeBase64(StringView text) {
  // Characters outside printable ASCII are skipped as they stand: taken
  // through the ASCII encoding first, its best fit would turn "Ž" into a
  // base-64 digit.
  TBytes out(text.size());
  // Counts the bytes written. The output starts as long as the text, which is always enough as 4
  // characters give at most 3 bytes, and is cut to n at the end.
  size_t n = 0;
  unsigned group = 0;
  int count = 0;
  for (Char c : text) {
    if (c < 33 || c > 126) continue;
    const Byte b = Byte(c);
    const int v = Base64Value(b);
    // Padding and foreign characters are passed over instead of rejected, so "TQ==" and "TQ"
    // decode alike.
    if (v < 0) continue;
    group = (group << 6) | unsigned(v);
    if (++count == 4) {
      out[n++] = Byte(group >> 16);
      out[n++] = Byte(group >> 8);
      out[n++] = Byte(group);
      group = 0;
      count = 0;
    }
  }
  // Three digits hold 18 bits: two bytes and 2 spare bits, which the shifts drop. One digit left
  // over has only 6 bits, too few for a byte, and is ignored.
  if (count == 3) {
    out[n++] = Byte(group >> 10);
    out[n++] = Byte(group >> 2);
  } else if (count == 2) {
    // Two digits hold 12 bits, of which the low 4 are spare: "TQ" gives 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, the byte 0x4D.
    out[n++] = Byte(group >> 4);
  }
  out.resize(n);
  return out;
}

// ---------------------------------------------------------------------------
// Character buffers

Char* ZRLMem::CharAllocMem(Integer n) {
  // The size counts characters, not bytes, and the memory is zeroed. Asking for at least one
  // character means a null result can only be a failure.
  void* p = std::calloc(size_t(std::max(n, 1)), sizeof(Char));
  if (!p) throw EOutOfMemory(SOutOfMemory);
  return static_cast<Char*>(p);
}

void ZRLMem::CharGetMem(Char*& p, Integer n) {
  // Unlike CharAllocMem the content is not initialised. The caller's pointer is set only after the
  // allocation has succeeded.
  void* q = std::malloc(size_t(std::max(n, 1)) * sizeof(Char));
  if (!q) throw EOutOfMemory(SOutOfMemory);
  p = static_cast<Char*>(q);
}

void ZRLMem::CharReallocMem(Char*& p, Integer n) {
  // A null p allocates a new block. On failure the old block stays valid and p still points to it,
  // because p is assigned only after the test; on success the block may have moved, so other
  // pointers into it no longer hold.
  void* q = std::realloc(p, size_t(std::max(n, 1)) * sizeof(Char));
  if (!q) throw EOutOfMemory(SOutOfMemory);
  p = static_cast<Char*>(q);
}

// Takes blocks from the three functions above, which all use the C heap; null is allowed, as
// std::free ignores it.
void ZRLMem::CharFreeMem(Char*& p) { std::free(p); }

void ZRLMem::CharFreeMem(void*& p) { std::free(p); }

}  // namespace zt
