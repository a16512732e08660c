// The script editor's re-parse for completion set against reading the same
// script once with the lexer alone: a script of 1,000 and 10,000 lines
// (units of classes, globals and routines with locals and bodies) parsed by
// the entity collector into a fresh tree, against the lexer walking its
// tokens. The re-parse should stay within 5x of the lexer.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "base/lib/paspar/uISParser.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/script/ScriptLexer.h"

namespace {

using namespace zt;

// About `lines` lines: blocks of a class, a global and a routine of 20 lines.
void MakeScript(Integer lines, TStrings* out) {
  for (Integer block = 0; out->Count() < lines; ++block) {
    const String n = IntToStr(block);
    out->Add(u"type TItem" + n + u" = class(TBase)");
    out->Add(u"  procedure Run(a, b: Integer; const s: String);");
    out->Add(u"  property Count: Integer read FCount;");
    out->Add(u"end;");
    out->Add(u"var Global" + n + u": TItem" + n + u";");
    out->Add(u"function Compute" + n + u"(x: Integer): Integer;");
    out->Add(u"var i, total: Integer;");
    out->Add(u"    name: String;");
    out->Add(u"begin");
    out->Add(u"  total := 0; { sum the values }");
    out->Add(u"  for i := 1 to x do");
    out->Add(u"  begin");
    out->Add(u"    case i mod 3 of");
    out->Add(u"      0: total := total + i * 2;");
    out->Add(u"      1: name := 'item' + IntToStr(i);");
    out->Add(u"    else Global" + n + u".Run(i, total, name);");
    out->Add(u"    end;");
    out->Add(u"  end;");
    out->Add(u"  Result := total; // done");
    out->Add(u"end;");
  }
}

void BM_Reparse_Ours(benchmark::State& state) {
  TStringList script;
  MakeScript(Integer(state.range(0)), &script);
  for (auto _ : state) {
    TQDPasPar collector;
    collector.Parse(&script, u"-loc-", true);
    benchmark::DoNotOptimize(collector.RootEntity()->KindPars().Count());
  }
}

void BM_Reparse_Base(benchmark::State& state) {
  TStringList script;
  MakeScript(Integer(state.range(0)), &script);
  for (auto _ : state) {
    // Reading it once: the text as the collector builds it, then the tokens.
    String text;
    for (Integer i = 0; i < script.Count(); ++i) {
      text += script.Get(i);
      text += u"\r\n";
    }
    script::TScriptLexer lexer(std::move(text));
    Integer tokens = 0;
    while (lexer.Next().Kind != script::TScriptTokenKind::Eof) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
}

BENCHMARK(BM_Reparse_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reparse_Base)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithRatios(argc, argv, 5.0); }
