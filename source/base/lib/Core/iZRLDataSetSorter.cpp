// The sort-field matching rule.
#include "base/lib/Core/iZRLDataSetSorter.h"

#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

bool Equal(StringView a, StringView b) { return ZRLString::Same(a, b, false); }

String Upper(StringView s) { return ZRLString::AnsiUpperCase(s); }

bool IsBlankName(StringView s) {
  for (Char c : s)
    if (c > u' ') return false;
  return true;
}

bool EndsWithText(StringView text, StringView tail) {
  return tail.size() <= text.size() && Equal(text.substr(text.size() - tail.size()), tail);
}

String DotsToUnderscores(String s) {
  for (Char& c : s)
    if (c == u'.') c = u'_';
  return s;
}

// `s` without the `length` characters at 1-based `pos`.
String Without(StringView s, Integer pos, Integer length) {
  String out(s.substr(0, size_t(pos - 1)));
  if (size_t(pos - 1 + length) < s.size()) out += s.substr(size_t(pos - 1 + length));
  return out;
}

}  // namespace

bool CZRLSorterLegacy::CompareField(const String& sortingField, const String& orderID) {
  const String& f = sortingField;
  const String& o = orderID;
  if (IsBlankName(f) || IsBlankName(o)) return false;
  if (Equal(f, o)) return true;

  const String upperF = Upper(f), upperO = Upper(o);
  // A link field named with or without its "_ID".
  if (Equal(ZRLString::EnsureNoSuffix(u"_ID", upperF), ZRLString::EnsureNoSuffix(u"_ID", upperO))) return true;
  // A date field with or without its type suffix.
  if (Equal(ZRLString::EnsureNoSuffix(u"$DATE", upperF), ZRLString::EnsureNoSuffix(u"$DATE", upperO))) return true;
  // "$Link$Field": the part between the dollar signs.
  if (f[0] == u'$') {
    String s = ZRLString::EnsureNoSuffix(u"$DATE", upperF);
    const Integer p = ZRLString::PosEx(u"$", s, 2);
    if (p > 2) s = s.substr(1, size_t(p - 2));
    if (Equal(s, o)) return true;
  }
  if ((Equal(o, u"DocumentNumber") || Equal(o, u"DocNumber")) && Equal(f, u"DisplayName")) return true;

  // Paths through a link field: "Firm_ID.Name" is the link "Firm" or
  // "Firm_ID"; "Firm_ID.Code" is "FirmCode" or "Firm_Code".
  if (const Integer p = ZRLString::Pos(u"_ID.Name", f); p > 0) {
    if (Equal(f.substr(0, size_t(p - 1)), o) || Equal(f.substr(0, size_t(p + 2)), o)) return true;
  }
  if (const Integer p = ZRLString::Pos(u"_ID.", f); p > 0) {
    if (Equal(Without(f, p, 4), o)) return true;
  }
  if (const Integer p = ZRLString::Pos(u"ID.", f); p > 0) {
    if (Equal(Without(f, p, 3), o)) return true;
  }
  if (Equal(ZRLString::EnsureNoSuffix(u"DATETIME", upperF), ZRLString::EnsureNoSuffix(u"DATETIME", upperO)))
    return true;
  if (Equal(DotsToUnderscores(f), o)) return true;
  // A deeper path: its rest after the first step as the end of the id.
  if (ZRLString::CharCount(u'.', f) >= 2) {
    String t = f;
    ZRLToken::GetToken(t, u".");
    return EndsWithText(ZRLString::EnsureNoSuffix(u"DATETIME", upperO), DotsToUnderscores(t));
  }
  return false;
}

}  // namespace zt
