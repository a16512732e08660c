// Arbitrary text as a script of the script language: the lexer reads it to
// its end (its positions only grow, its lines never go back), the parser kit
// parses it from its start production with its messages counted, and the
// script entity collector parses it with its implementation and without,
// loading up to two used units (the text itself again, under their names), and
// answers the editor's queries on the tree it built. The code-completion
// form reads the text as the editor's host has it read: as its script
// (anew and appended, with its used units), and as what the interpreter
// registered (items made from the text's lines: kinds, names, headings,
// value names, class members), beside the reserved words, and fills its
// list from them. The first byte chooses the decoding of the rest: even as
// UTF-8, odd as UTF-16LE code units.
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

#include "base/lib/paspar/fISCodeCompletionForm.h"
#include "base/lib/paspar/uISParser.h"
#include "FuzzText.h"
#include "FuzzUnits.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/script/ScriptEvents.h"
#include "platform/script/ScriptLexer.h"
#include "platform/script/ScriptParser.h"
#include "platform/vcl/VclHeadless.h"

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

// A program whose registrations are made from text lines: the first
// character of a line chooses the kind, the rest up to a TAB is the name,
// then the type, the heading, comma-separated value names and the
// ancestor; a class takes the lines after it that start with a blank as
// its members. The second program is the first's parent.
class TFuzzProgram : public script::TfsScript {
 public:
  using TfsScript::TfsScript;
  bool IsProcedure(const String&) const override { return false; }
  void CallProcedure(const String&, rtl::TObject*) override {}
};

std::vector<String> SplitAt(const String& text, char16_t at) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end == String::npos ? String::npos : end - start));
    if (end == String::npos) return parts;
    start = end + 1;
  }
}

script::TfsItem ItemOf(const String& line) {
  script::TfsItem item;
  const std::vector<String> fields = SplitAt(line.substr(1), u'\t');
  item.Kind = script::TfsItemKind(line[0] % 10);
  item.Name = fields[0];
  if (fields.size() > 1) item.TypeName = fields[1];
  if (fields.size() > 2) item.Syntax = fields[2];
  if (fields.size() > 3) item.ValueNames = SplitAt(fields[3], u',');
  if (fields.size() > 4) item.AncestorName = fields[4];
  item.ValueType = script::TfsVarType(line[0] % 8);
  return item;
}

void FillPrograms(const TStrings& lines, TFuzzProgram& first, TFuzzProgram& second) {
  script::TfsItem* owner = nullptr;
  for (Integer i = 0; i < lines.Count() && i < 64; ++i) {
    const String line = lines.Get(i);
    if (line.empty()) continue;
    if ((line[0] == u' ' || line[0] == u'\t') && owner && line.size() > 1) {
      owner->Members.push_back(ItemOf(line.substr(1)));
      continue;
    }
    TFuzzProgram& program = i % 2 ? second : first;
    program.AddItem(ItemOf(line));
    owner = nullptr;
    if (program.Items().back().Kind == script::TfsItemKind::Class)
      owner = const_cast<script::TfsItem*>(&program.Items().back());
  }
}

// The completion form reading the text as a script and as registrations.
void ReadIntoCompletionForm(const String& text, TStringList& lines) {
  static zt::TZtCodeComplForm* form = [] {
    vcl::UseHeadlessBackend();
    return new zt::TZtCodeComplForm(nullptr);
  }();
  Integer loads = 0;
  form->SetOnGetUsesStreamEvent([&](const String&, TStrings* stream) {
    if (++loads <= 2) SplitLines(text, stream);
  });
  TFuzzProgram parent;
  TFuzzProgram program(&parent);
  FillPrograms(lines, program, parent);
  form->ReadFromScript(&program);
  form->AddReserved();
  form->ParseSS(&lines, false, u"Fuzz", true, true);
  form->ParseSS(&lines, true, u"", false, true);
  const std::vector<String> filters = {u"", u"a", lines.Count() > 0 ? lines.Get(0).substr(0, 8) : String()};
  for (const String& filter : filters) {
    form->CorrrectCompletion(filter, u"", u"Fuzz", 2);
    for (Integer i = 0; i < 4; ++i)
      if (TQDParEntity* e = form->EntityAt(i)) {
        form->CorrrectCompletion(filter, e->NameEnt(), u"Fuzz", 1);
        (void)form->FindProcOrFunc(nullptr, e->NameEnt());
        (void)form->LocParamForNameEnt(e);
      }
  }
  form->ClearEntities(u"Fuzz");
  form->ClearEntitiesWithoutBasic();
  form->ClearEntities(u"");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zt::StartFuzzUnits();
  return 0;
}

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

  try {
    TStringList lines;
    SplitLines(text, &lines);
    ReadIntoCompletionForm(text, lines);
  } catch (...) {
    ScriptFinding("an exception left the completion form");
  }
  return 0;
}
