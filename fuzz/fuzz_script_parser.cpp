// Arbitrary text as a script of the script language: the lexer reads it to
// its end (its positions only grow, its lines never go back), the parser kit
// parses it from its start production with its messages counted, and the
// script entity collector parses it with its implementation and without,
// loading up to two used units (the text itself again, under their names), and
// answers the editor's queries on the tree it built. The first byte chooses
// the decoding of the rest: even as UTF-8, odd as UTF-16LE code units.
//
// Bad script text is silent: no exception may come out of any of them. A
// crash, a stack overflow, a leak or a hang is a finding.
//
// Seeds: fuzz/corpus/script_parser (a unit, a program, a script with classes
// and nested routines, broken texts).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/lib/paspar/uISParser.h"
#include "FuzzText.h"
#include "FuzzStartUnits.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptParser.h"

namespace {

using namespace zt;

[[noreturn]] void ScriptFinding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

void SplitLines(const String& text, TStrings* lines) {
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find(u'\n', start);
    lines->Add(text.substr(start, nl == String::npos ? String::npos : nl - start));
    if (nl == String::npos) break;
    start = nl + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = DecodeFuzzText(data, size);

  script::TScriptLexer lexer(text);
  Integer lastPos = -1;
  Integer lastLine = 0;
  while (lexer.Next().Kind != script::TScriptTokenKind::Eof) {
    const script::TScriptToken& t = lexer.Token();
    if (t.Pos <= lastPos || t.Line < lastLine || t.Length <= 0 || t.LineStart > t.Pos)
      ScriptFinding("lexer positions went back");
    if (t.Pos + t.Length > Integer(text.size())) ScriptFinding("token beyond the text");
    lastPos = t.Pos;
    lastLine = t.Line;
  }

  script::TScriptParser kit;
  Integer messages = 0;
  kit.OnMessage = [&](const script::TScriptMessage&) { ++messages; };
  kit.Run(text);
  if (messages != kit.ErrorCount()) ScriptFinding("messages and error count differ");

  try {
    TStringList lines;
    SplitLines(text, &lines);
    for (bool withImplementation : {true, false}) {
      TQDPasPar collector;
      // The first two units named are the text again; more would only
      // repeat the same work.
      Integer loads = 0;
      collector.SetOnGetUsesStreamEvent([&](const String&, TStrings* stream) {
        if (++loads <= 2) SplitLines(text, stream);
      });
      collector.Parse(&lines, u"Fuzz", withImplementation);
      TStringList result;
      collector.CorrrectCompletion(u"", u"", u"", u"Fuzz", 3, true, &result);
      // Qualifiers and routines named by the first entities of the tree.
      Integer asked = 0;
      for (TQDParEntity* e : collector.RootEntity()->KindPars()) {
        if (++asked > 8) break;
        collector.CorrrectCompletion(u"a", e->NameEnt(), u"", u"Fuzz", 2, false, &result);
        collector.CorrrectCompletion(u"", e->NameEnt() + u".x", u"", u"", 1, true, &result);
        collector.GetParameters(e->NameEnt() + u"." + e->TypeEnt(), 4);
        collector.GetParameters(e->NameEnt(), 4);
        collector.CorrectTextForNameFull(e->NameEnt() + u".a.b");
        (void)e->Arguments();
        (void)e->FullPath();
        (void)e->ParamResultMethod();
      }
      collector.CreateNewEntityByHeadFunc(u"-func-", nullptr, text.substr(0, 200));
      collector.ClearEntitiesByUnitName(u"Fuzz");
      collector.ClearEntitiesWithoutBasic();
    }
  } catch (...) {
    ScriptFinding("an exception left the collector");
  }
  return 0;
}
