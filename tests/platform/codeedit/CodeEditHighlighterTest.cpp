// The highlighters: tokens of a line and the open comment a line leaves
// for the next.
#include "platform/codeedit/CodeEditHighlighter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace vcl;

// The tokens of one line as "kind:text" and the range it ends in.
std::string CodeEditTokens(TSynCustomHighlighter& h, const char16_t* line, Integer range, Integer& endRange) {
  static const char* kKinds[] = {"sp", "id", "key", "num", "str", "com", "sym", "unk"};
  std::string out;
  h.SetRange(range);
  h.SetLine(line);
  while (!h.GetEol()) {
    if (h.GetTokenKind() != TSynTokenKind::Space) {
      if (!out.empty()) out += ' ';
      out += kKinds[int(h.GetTokenKind())];
      out += ':' + rtl::StringToUtf8(h.GetToken());
    }
    h.Next();
  }
  endRange = h.GetRange();
  return out;
}

TEST(CodeEditHighlighter, CutsLinesIntoTokensAndCarriesOpenComments) {
  TSynScriptSyn script;
  TSynSQLSyn sql;
  struct Case {
    TSynCustomHighlighter* h;
    const char16_t* line;
    Integer range;
    const char* tokens;
    Integer endRange;
  } cases[] = {
      {&script, u"Begin x := 'it''s'#13#$0A; end", 0, "key:Begin id:x sym:: sym:= str:'it''s'#13#$0A sym:; key:end", 0},
      {&script, u"a[1..$1F] := 2.5e3", 0, "id:a sym:[ num:1 sym:. sym:. num:$1F sym:] sym:: sym:= num:2.5e3", 0},
      // Comments of all three kinds; an open one goes on to the next line.
      {&script, u"x { open", 0, "id:x com:{ open", 1},
      {&script, u"still } if", 1, "com:still } key:if", 0},
      // Reserved words inside a comment left open are comment.
      {&script, u"uses", 1, "com:uses", 1},
      {&script, u"begin *) end", 2, "com:begin *) key:end", 0},
      {&script, u"(* a *) b (* c", 0, "com:(* a *) id:b com:(* c", 2},
      {&script, u"c *) // rest (", 2, "com:c *) com:// rest (", 0},
      {&script, u"'unterminated ( string", 0, "str:'unterminated ( string", 0},
      {&script, u"Názov := 1", 0, "id:Názov sym:: sym:= num:1", 0},
      {&sql, u"SELECT \"Name\", 'a''b' FROM t -- note", 0, "key:SELECT id:\"Name\" sym:, str:'a''b' key:FROM id:t com:-- note", 0},
      {&sql, u"where /* open", 0, "key:where com:/* open", 1},
      {&sql, u"x */ and {y}", 1, "com:x */ key:and sym:{ id:y sym:}", 0},
      {&sql, u"select", 1, "com:select", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.line));
    Integer end = -1;
    EXPECT_EQ(CodeEditTokens(*c.h, c.line, c.range, end), c.tokens);
    EXPECT_EQ(end, c.endRange);
  }
  script.SetLine(u"(");
  EXPECT_EQ(script.GetTokenAttribute(), script.SymbolAttribute());
  EXPECT_TRUE(script.KeyAttribute()->Style().Contains(fsBold));
}

}  // namespace
