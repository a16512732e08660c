// Typing in the code editor: a character typed near the end of a text of
// 100,000 lines and the repaint it causes, set against the same in a text of
// 1,000 lines, with and without word wrap (argument 1 and 0). The editor
// tokenises, measures and paints only the lines the key touched and the
// rows in view, so the two should cost the same (limit 2x). Counters per
// key: rows painted, lines tokenised and lines measured for word wrap.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/codeedit/CodeEditHighlighter.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace vcl;

void TypeAndRepaint(benchmark::State& state, Integer lines) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  auto* form = new TForm;
  form->SetBounds(0, 0, 800, 600);
  auto* edit = new TSynEdit(form);
  edit->SetParent(form);
  edit->SetAlign(alClient);
  auto* highlighter = new TSynScriptSyn(form);
  edit->SetHighlighter(highlighter);
  String text;
  for (Integer l = 0; l < lines; ++l)
    text += l % 4 == 0 ? u"  { a comment that runs on and on past the width of the window when it wraps, "
                         u"long enough to take two rows }\r\n"
                       : u"  total := total + Compute(i, 'item') * 2; // done\r\n";
  edit->SetText(text);
  edit->SetWordWrap(state.range(0) != 0);
  form->Show();
  Application->ProcessMessages();
  edit->SetCaretXY(BufferCoord(10, lines - 20));
  edit->Update();
  const Int64 painted = edit->PaintedRows(), scanned = edit->ScannedLines(), measured = edit->MeasuredLines();
  for (auto _ : state) {
    // A key and its repaint, then the key taken back, so the text stays.
    edit->CommandProcessor(ecChar, u'q');
    edit->Update();
    edit->CommandProcessor(ecDeleteLastChar);
    edit->Update();
  }
  const double keys = double(state.iterations()) * 2;
  state.counters["painted"] = benchmark::Counter(double(edit->PaintedRows() - painted) / keys);
  state.counters["tokenised"] = benchmark::Counter(double(edit->ScannedLines() - scanned) / keys);
  state.counters["measured"] = benchmark::Counter(double(edit->MeasuredLines() - measured) / keys);
  rtl::FreeObject(form);
  Application->ProcessMessages();
}

void BM_TypeKey_Ours(benchmark::State& state) { TypeAndRepaint(state, 100000); }
void BM_TypeKey_Base(benchmark::State& state) { TypeAndRepaint(state, 1000); }

BENCHMARK(BM_TypeKey_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeKey_Base)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zt::ZtInitializeUnits();
  plavex_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(2.0);
  zt::ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}
