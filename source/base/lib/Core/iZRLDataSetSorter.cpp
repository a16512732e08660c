// The sort-field matching rule.
#include "base/lib/Core/iZRLDataSetSorter.h"

#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

bool SortNameEqual(StringView a, StringView b) { return ZRLString::Same(a, b, false); }

String SortNameUpper(StringView s) { return ZRLString::AnsiUpperCase(s); }

bool IsBlankSortName(StringView s) {
  for (Char c : s)
    if (c > u' ') return false;
  return true;
}

bool SortNameEndsWith(StringView text, StringView tail) {
  return tail.size() <= text.size() && SortNameEqual(text.substr(text.size() - tail.size()), tail);
}

String SortNameDotsToUnderscores(String s) {
  for (Char& c : s)
    if (c == u'.') c = u'_';
  return s;
}

// `s` without the `length` characters at 1-based `pos`.
String SortNameWithout(StringView s, Integer pos, Integer length) {
  String out(s.substr(0, size_t(pos - 1)));
  if (size_t(pos - 1 + length) < s.size()) out += s.substr(size_t(pos - 1 + length));
  return out;
}

}  // namespace

bool CZRLSorterLegacy::CompareField(const String& sortingField, const String& orderID) {
  const String& f = sortingField;
  const String& o = orderID;
  if (IsBlankSortName(f) || IsBlankSortName(o)) return false;
  if (SortNameEqual(f, o)) return true;

  const String upperF = SortNameUpper(f), upperO = SortNameUpper(o);
  // A link field named with or without its "_ID".
  if (SortNameEqual(ZRLString::EnsureNoSuffix(u"_ID", upperF), ZRLString::EnsureNoSuffix(u"_ID", upperO))) return true;
  // A date field with or without its type suffix.
  if (SortNameEqual(ZRLString::EnsureNoSuffix(u"$DATE", upperF), ZRLString::EnsureNoSuffix(u"$DATE", upperO))) return true;
  // "$Link$Field": the part between the dollar signs.
  if (f[0] == u'$') {
    String s = ZRLString::EnsureNoSuffix(u"$DATE", upperF);
    const Integer p = ZRLString::PosEx(u"$", s, 2);
    if (p > 2) s = s.substr(1, size_t(p - 2));
    if (SortNameEqual(s, o)) return true;
  }
  if ((SortNameEqual(o, u"DocumentNumber") || SortNameEqual(o, u"DocNumber")) && SortNameEqual(f, u"DisplayName")) return true;

  // Paths through a link field: "Firm_ID.Name" is the link "Firm" or
  // "Firm_ID"; "Firm_ID.Code" is "FirmCode" or "Firm_Code".
  if (const Integer p = ZRLString::Pos(u"_ID.Name", f); p > 0) {
    if (SortNameEqual(f.substr(0, size_t(p - 1)), o) || SortNameEqual(f.substr(0, size_t(p + 2)), o)) return true;
  }
  if (const Integer p = ZRLString::Pos(u"_ID.", f); p > 0) {
    if (SortNameEqual(SortNameWithout(f, p, 4), o)) return true;
  }
  if (const Integer p = ZRLString::Pos(u"ID.", f); p > 0) {
    if (SortNameEqual(SortNameWithout(f, p, 3), o)) return true;
  }
  if (SortNameEqual(ZRLString::EnsureNoSuffix(u"DATETIME", upperF), ZRLString::EnsureNoSuffix(u"DATETIME", upperO)))
    return true;
  if (SortNameEqual(SortNameDotsToUnderscores(f), o)) return true;
  // A deeper path: its rest after the first step as the end of the id.
  if (ZRLString::CharCount(u'.', f) >= 2) {
    String t = f;
    ZRLToken::GetToken(t, u".");
    return SortNameEndsWith(ZRLString::EnsureNoSuffix(u"DATETIME", upperO), SortNameDotsToUnderscores(t));
  }
  return false;
}

}  // namespace zt
