// The script editor's re-parse for completion set against reading the same
// script once with the lexer alone: a script of 1,000 and 10,000 lines
// (units of classes, globals and routines with locals and bodies) parsed by
// the entity collector into a fresh tree, against the lexer walking its
// tokens. The re-parse should stay within 5x of the lexer.
//
// The memory the collector's tree holds for a script of 1,000 and of
// 100,000 lines of such blocks, and for one line of declarations only
// ("var a0, a1, ...: Integer;", the most entities a byte of script makes,
// 1,000 and 100,000 names, below the collector's limit), per byte of the
// script's text (UTF-8)
// (counter heap_per_byte; the ratio sweep's target is 20x the input).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "BenchRatio.h"
#include "base/lib/paspar/uISParser.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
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

size_t CollectorHeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void CollectorMemory(benchmark::State& state, const TStrings& script, Integer items) {
  size_t bytes = 0;
  for (Integer i = 0; i < script.Count(); ++i) bytes += StringToUtf8(script.Get(i)).size() + 2;
  size_t heap = 0;
  for (auto _ : state) {
    const size_t before = CollectorHeapInUse();
    auto collector = std::make_unique<TQDPasPar>();
    collector->Parse(const_cast<TStrings*>(&script), u"-loc-", true);
    if (heap == 0) heap = CollectorHeapInUse() - before;
    benchmark::DoNotOptimize(collector->RootEntity()->KindPars().Count());
  }
  state.counters["heap_per_byte"] = double(heap) / double(bytes);
  state.counters["per_item"] = benchmark::Counter(double(items) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CollectorMemory_Blocks(benchmark::State& state) {
  TStringList script;
  MakeScript(Integer(state.range(0)), &script);
  CollectorMemory(state, script, script.Count());
}

void BM_CollectorMemory_Declarations(benchmark::State& state) {
  String line = u"var ";
  for (Integer i = 0; i < Integer(state.range(0)); ++i) line += (i ? u", a" : u"a") + IntToStr(i);
  line += u": Integer;";
  TStringList script;
  script.Add(line);
  CollectorMemory(state, script, Integer(state.range(0)));
}

BENCHMARK(BM_CollectorMemory_Blocks)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectorMemory_Declarations)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Reparse_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reparse_Base)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithRatios(argc, argv, 5.0); }
