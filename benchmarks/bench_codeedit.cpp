// Typing in the code editor: a character typed near the end of a text of
// 100,000 lines and the repaint it causes, set against the same in a text of
// 1,000 lines, with and without word wrap (argument 1 and 0). The editor
// tokenises, measures and paints only the lines the key touched and the
// rows in view, so the two should cost the same (limit 2x). Counters per
// key: rows painted, lines tokenised and lines measured for word wrap.
//
// One long wrapped line: a text of one line of N characters (1,000 and
// 1,000,000), seen at its end, with a click into the view and its repaint
// (BM_LongLineClick) or a key typed at the line's end and its repaint,
// then taken back (BM_LongLineKey); argument 2 is the line's kind: 0 one
// word (a single token), 1 words and blanks. The highlighter goes on from
// the point it kept before each painted row and a column is found from the
// line's tabs, so a click costs the rows in view at any length; a key keeps
// the points and rows before it and finds the rest again only until they
// meet the old ones, so it costs the same. Counter per_op: the cost of one
// click or key (the ratio sweep sets the two lengths side by side). The
// script editor's caret moves beside a bracket pair on a line of 5 and of
// 50 million characters follow (BM_LongLineScriptMove), and a key typed
// near the start and near the end of that line (BM_LongLineScriptKey).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "base/lib/paspar/uZtSynEdit.h"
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

void LongLine(benchmark::State& state, bool typing) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  auto* form = new TForm;
  // Narrow enough for 1,000 characters to fill the view: both lengths
  // paint the same rows.
  form->SetBounds(0, 0, 300, 400);
  auto* edit = new TSynEdit(form);
  edit->SetParent(form);
  edit->SetAlign(alClient);
  edit->SetHighlighter(new TSynScriptSyn(form));
  const Integer length = Integer(state.range(0));
  String text;
  text.reserve(size_t(length));
  if (state.range(1) == 0) {
    text.assign(size_t(length), u'x');
  } else {
    static constexpr char16_t kWords[] = u"total := total + Compute(i, 'item') * 2; ";
    while (text.size() < size_t(length)) text += kWords;
    text.resize(size_t(length));
  }
  edit->SetText(text);
  edit->SetWordWrap(true);
  form->Show();
  Application->ProcessMessages();
  edit->SetCaretXY(BufferCoord(length + 1, 1));
  edit->Update();
  // Two points in the view, clicked in turn.
  const LPARAM points[2] = {MakeLParam(100, 100), MakeLParam(200, 200)};
  Int64 ops = 0;
  for (auto _ : state) {
    if (typing) {
      edit->CommandProcessor(ecChar, u'q');
      edit->Update();
      edit->CommandProcessor(ecDeleteLastChar);
      edit->Update();
    } else {
      edit->Perform(WM_LBUTTONDOWN, MK_LBUTTON, points[ops % 2]);
      edit->Perform(WM_LBUTTONUP, 0, points[ops % 2]);
      edit->Update();
    }
    ++ops;
  }
  state.counters["per_op"] = benchmark::Counter(double(ops) * (typing ? 2 : 1),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  rtl::FreeObject(form);
  Application->ProcessMessages();
}

void BM_LongLineClick(benchmark::State& state) { LongLine(state, false); }
void BM_LongLineKey(benchmark::State& state) { LongLine(state, true); }

BENCHMARK(BM_LongLineClick)->ArgsProduct({{1000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineKey)->ArgsProduct({{1000, 1000000}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A shown script editor holding one line of words and signs of `length`
// characters, "x := f(a) + bb + bb + ...".
zt::TZtSynEdit* ShowLongScriptLine(TForm*& form, size_t length) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  form = new TForm;
  form->SetBounds(0, 0, 520, 360);
  auto* edit = new zt::TZtSynEdit(form);
  edit->SetParent(form);
  edit->SetAlign(alClient);
  edit->SetHighlighter(new TSynScriptSyn(form));
  String text = u"x := f(a) + ";
  text.reserve(length);
  while (text.size() < length) text += u"bb + ";
  text.resize(length);
  edit->SetText(text);
  form->Show();
  Application->ProcessMessages();
  return edit;
}

// The script editor on one line of words and signs of 5 and of 50 million
// characters (argument: millions), the caret beside a bracket pair near its
// start, marked: the caret moved off the pair and back, each move with its
// repaint (BM_LongLineScriptMove). Counter per_op: the cost of one move.
void BM_LongLineScriptMove(benchmark::State& state) {
  const size_t length = size_t(state.range(0)) * 1000 * 1000;
  TForm* form = nullptr;
  auto* edit = ShowLongScriptLine(form, length);
  edit->SetCaretXY(BufferCoord(10, 1));  // after "f(a)"
  edit->Update();
  Int64 ops = 0;
  for (auto _ : state) {
    edit->CommandProcessor(ops % 2 ? ecLeft : ecRight);
    edit->Update();
    ++ops;
  }
  state.counters["per_op"] = benchmark::Counter(double(ops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  rtl::FreeObject(form);
  Application->ProcessMessages();
}
BENCHMARK(BM_LongLineScriptMove)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same line, a key typed and taken back by Backspace, each with its
// repaint (BM_LongLineScriptKey); argument 2 is the place: 0 near the
// line's start (each key moves the line's tail in memory), 1 before its
// last character. Counter per_op: the cost of one key.
void BM_LongLineScriptKey(benchmark::State& state) {
  const size_t length = size_t(state.range(0)) * 1000 * 1000;
  TForm* form = nullptr;
  auto* edit = ShowLongScriptLine(form, length);
  edit->SetCaretXY(BufferCoord(state.range(1) ? Integer(length) : 14, 1));
  // Once untimed: the line's memory grows once, as for any text.
  edit->CommandProcessor(ecChar, u'q');
  edit->CommandProcessor(ecDeleteLastChar);
  edit->Update();
  Int64 ops = 0;
  for (auto _ : state) {
    if (ops % 2) edit->CommandProcessor(ecDeleteLastChar);
    else edit->CommandProcessor(ecChar, u'q');
    edit->Update();
    ++ops;
  }
  state.counters["per_op"] = benchmark::Counter(double(ops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  rtl::FreeObject(form);
  Application->ProcessMessages();
}
BENCHMARK(BM_LongLineScriptKey)->ArgsProduct({{5, 50}, {0, 1}})->Unit(benchmark::kMicrosecond);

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
