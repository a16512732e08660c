// SQL dialect conversion: sections, per-line rewrites and placeholders.
#include "base/lib/Core/uDBFunc.h"

#include <vector>

#include "platform/rtl/RtlException.h"
#include "base/lib/Core/iDBTypes.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

enum TSection : Byte { sTaken, sSkipped };

// The index into ForKind is the database kind number itself, so the three entries must stay in the
// order 0, 1, 2 that the kinds use.
struct TMarker {
  const char16_t* Text;
  TSection ForKind[3];  // Firebird, Oracle, MS SQL
};

// The whole trimmed line is compared with these texts, so "#ORA" does not catch "#ORAMS" and the
// order of the entries does not matter.
constexpr TMarker kMarkers[] = {
    {u"#ALL", {sTaken, sTaken, sTaken}},
    {u"#IB", {sTaken, sSkipped, sSkipped}},
    {u"#ORA", {sSkipped, sTaken, sSkipped}},
    {u"#MS", {sSkipped, sSkipped, sTaken}},
    {u"#ORAMS", {sSkipped, sTaken, sTaken}},
};

bool ContainsText(StringView s, StringView sub) { return ZRLString::Search(s, sub, {}, 1) > 0; }

String ReplaceText(StringView s, StringView sub, StringView replacement) {
  return ZRLString::SearchReplace(s, sub, replacement, {srAll});
}

// The lines as the platform's string list reads a text: a line ends at
// CR LF, a lone CR or a lone LF; a break at the very end adds no line.
std::vector<StringView> SplitLines(StringView text) {
  // The views point into the given text, which must outlive them. Example: "a", CR LF, LF, "b"
  // gives the three lines "a", the empty line and "b".
  std::vector<StringView> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const Char c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is stepped over as one break; taken one by one, the two characters would give an
      // extra empty line.
      i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Only the blank U+0020 is removed, so a marker with a tab beside it is treated as an ordinary
// line.
StringView TrimBlanks(StringView s) {
  const size_t first = s.find_first_not_of(u' ');
  if (first == StringView::npos) return StringView();
  return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

String OracleLine(StringView source, bool block) {
  String line(source);
  // The test covers the whole line: one ":old." or "gold." anywhere keeps the other "old." texts
  // of that line unchanged too. The same holds for "new." below.
  if (!ContainsText(line, u":old.") && !ContainsText(line, u"gold."))
    line = ReplaceText(line, u"old.", u":old.");
  if (!ContainsText(line, u":new.") && !ContainsText(line, u"gnew."))
    line = ReplaceText(line, u"new.", u":new.");
  line = ReplaceText(line, u"exception ", u"");
  line = ReplaceText(line, u"/*end if*/", u"end if;");
  line = ReplaceText(line, u"/*:*/", u":");
  if (ContainsText(line, u"execute procedure ")) {
    // The call becomes an anonymous block: "execute procedure P(1)" gives "begin", "  P(1);" and
    // "end;" on three lines. Trailing blanks go first, so that the semicolon test sees the real
    // last character.
    line = u"begin\r\n  " + ReplaceText(line, u"execute procedure ", u"");
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (line.back() != u';') line += u';';
    line += u"\r\nend;";
    if (block) line = u"#SET TERM \\\\\r\n\r\n" + line + u"\r\n\\\\\r\n\r\n#SET TERM ;";
  }
  return line;
}

// The replacement follows the global dialect, not a kind passed by the caller.
String NationalTypesForDialect(String script) {
  const char16_t* nvarchar = nullptr;
  const char16_t* nchar = nullptr;
  switch (ZtDatabaseDialect) {
    case ZtDatabaseFirebird: nvarchar = u"VARCHAR"; nchar = u"CHAR"; break;
    case ZtDatabaseOracle: nvarchar = u"NVARCHAR2"; nchar = u"NCHAR"; break;
    case ZtDatabaseMSSQL: nvarchar = u"NVARCHAR"; nchar = u"NCHAR"; break;
    default: AssertFailed(StringView(), __FILE__, __LINE__);
  }
  script = ReplaceText(script, u"#NVARCHAR", nvarchar);
  return ReplaceText(script, u"#NCHAR", nchar);
}

}  // namespace

String ZtSQLScriptForDialect(StringView script, bool block) {
  return ZtSQLScriptForDatabaseKind(ZtDatabaseDialect, script, block);
}

String ZtSQLScriptForDatabaseKind(Byte kind, StringView script, bool block) {
  // The kind indexes ForKind below, so it must be checked before the loop.
  ZT_ASSERT(kind <= ZtDatabaseMSSQL);
  String result;
  // Lines before the first marker belong to every engine.
  TSection section = sTaken;
  for (StringView line : SplitLines(script)) {
    const StringView bare = TrimBlanks(line);
    bool isMarker = false;
    for (const TMarker& m : kMarkers) {
      if (bare == m.Text) {
        section = m.ForKind[kind];
        isMarker = true;
        break;
      }
    }
    // The test is on the untrimmed line, so a line made only of blanks is kept.
    if (isMarker || line.empty() || section == sSkipped) continue;
    String rewritten;
    if (kind == ZtDatabaseOracle) {
      rewritten = OracleLine(line, block);
    } else {
      // These comments hide Oracle syntax from the other engines: OracleLine turns them into code,
      // here they vanish.
      rewritten = ReplaceText(ReplaceText(line, u"/*end if*/", u""), u"/*:*/", u"");
    }
    // The break is written before a line and only after some text, so a first line that was
    // rewritten to nothing leaves no blank line at the top.
    if (!result.empty()) result += u"\r\n";
    result += rewritten;
  }
  return NationalTypesForDialect(ZtSQLCollationForDialect(result));
}

String ZtSQLCollationForDialect(StringView script) {
  return ZtSQLCollationForDatabaseKind(script, ZtDatabaseDialect, CFxLocalization::Current());
}

String ZtSQLCollationForDatabaseKind(StringView script, Byte kind, CFxLocalization::TKind localization) {
  // Every clause is made first, so an unknown kind fails before any text.
  const String ci = ZtCollateClause(ZtCollationUnicodeCaseInsensitive, kind, localization);
  const String cs = ZtCollateClause(ZtCollationUnicodeCaseSensitive, kind, localization);
  const String ansi = ZtCollateClause(ZtCollationAnsi, kind, localization);
  // A text left empty here removes its placeholder: for Firebird that applies to
  // "#COLLATION_ANSI_MS_ORA" and "#COLLATION_MS_ORA", for Oracle to "#COLLATION_IB_MS".
  String ansiMsOra, msOra, ibMs;
  switch (kind) {
    case ZtDatabaseFirebird: ibMs = ci; break;
    case ZtDatabaseOracle: ansiMsOra = u"COLLATE USING_NLS_COMP"; msOra = ci; break;
    default: ansiMsOra = ansi; msOra = ci; ibMs = ci; break;  // MS SQL
  }
  // "#COLLATION" begins the other four, so it goes last.
  String result = ReplaceText(script, u"#COLLATION_ANSI_MS_ORA", ansiMsOra);
  result = ReplaceText(result, u"#COLLATION_CS", cs);
  result = ReplaceText(result, u"#COLLATION_MS_ORA", msOra);
  result = ReplaceText(result, u"#COLLATION_IB_MS", ibMs);
  return ReplaceText(result, u"#COLLATION", ci);
}

}  // namespace zt
