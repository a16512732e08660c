#include "base/lib/Core/uZALToken.h"

#include <algorithm>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

namespace {

// An item: a plain one, or a quoted one with doubled apostrophes inside,
// with the blanks around it and one trailing comma. The quoted body takes
// runs of other characters whole, so an apostrophe that is never closed
// costs a linear scan, not a backtracking search over every way of cutting
// the body.
constexpr char16_t kMultiChoiceItem[] = u"\\s*((?:[^'][^,']*|'(?:[^']++|'')*'))\\s*,?";

bool IsItemEdge(Char c) { return c <= u' ' || c == u',' || c == u'\''; }

// True when `s` holds only blanks, commas and apostrophes.
bool OnlyItemEdges(StringView s) {
  for (Char c : s)
    if (!IsItemEdge(c)) return false;
  return true;
}

// The text between the opening apostrophe and its closing one with doubled
// apostrophes made single; `s` as it stands when it does not begin with an
// apostrophe or the closing one is missing.
String Dequote(const String& s) {
  if (s.empty() || s[0] != u'\'') return s;
  String body;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] != u'\'') {
      body += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == u'\'') {
      body += u'\'';
      ++i;
    } else {
      return body;  // closing apostrophe: what follows is blanks
    }
  }
  return s;
}

}  // namespace

String ZALToken::GetTokenFromMultiChoiceText(String& text, TZtRegEx& regEx) {
  regEx.SetRegEx(kMultiChoiceItem);
  regEx.SetOptions({});
  regEx.SetSubject(text);
  if (!regEx.Match()) return String();
  String item = regEx.MatchedExpression();
  const size_t cut = std::min(item.size(), text.size());
  text.erase(0, cut);
  if (OnlyItemEdges(text)) text.clear();
  while (!item.empty() && item.back() == u',') item.pop_back();
  return Dequote(item);
}

String ZALToken::CompactTokenedMultiChoiceString(StringView text) {
  auto list = CFxCollectionsFactory<Integer>::NewStrings();
  list->SetDuplicates(dupIgnore);
  list->SetSorted(true);
  TZtRegEx regEx;
  String rest(text);
  while (!Trim(rest).empty()) {
    const size_t before = rest.size();
    const String item = GetTokenFromMultiChoiceText(rest, regEx);
    if (rest.size() == before && !rest.empty()) break;  // nothing more can be read
    Integer index = 0;
    if (list->Find(item, index))
      list->SetDataValue(index, list->GetDataValue(index) + 1);
    else
      list->AddData(item, 1);
  }
  String result;
  for (Integer i = 0; i < list->GetCount(); ++i) {
    if (i > 0) result += u"; ";
    result += list->GetString(i);
    const Integer count = list->GetDataValue(i);
    if (count > 1) result += u"(" + IntToStr(count) + u")";
  }
  return result;
}

String ZtConvertWildChars(StringView value) {
  StringView body = value;
  const bool quoted = !Trim(value).empty() && value.size() >= 2 && value.front() == u'\'' &&
                      value.back() == u'\'';
  if (quoted) body = value.substr(1, value.size() - 2);
  String result;
  result.reserve(body.size() + 8);
  if (quoted) result += u'\'';
  for (Char c : body) {
    switch (c) {
      case u'\'': result += u"''"; break;
      case u'~': break;
      case u'_': result += u"~_"; break;
      case u'%': result += u"~%"; break;
      case u'*': result += u'%'; break;
      case u'?': result += u'_'; break;
      default: result += c;
    }
  }
  if (quoted) result += u'\'';
  return result;
}

}  // namespace zt
