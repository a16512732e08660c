// The multi grid over 100 records against the same grid over 1,000,000,
// side by side in one run: a paint of the whole page (every row rendered
// into its bitmap again) and a scroll by one row each way, in the middle
// of the records. Both should cost the same whatever the record count.
//
// "BM_X_Ours" (1,000,000 records) is set against "BM_X_Base" (100) in the
// ratio table printed at the end. The counters say how many row bitmaps
// one step rendered ("rendered", the header included) and how many bitmaps
// the row cache holds ("bitmaps", one per visible row whatever the record
// count). A step renders the title, the row that became current and the
// row that stopped being current: a scroll keeps the bitmaps of the rows
// that stay on the page. PLAVEX_BENCH_ROWS sets another large record count
// (a quick look).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchRatio.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/db/DbDataLinks.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;
using namespace zt::mg;

const Integer kMgLargeRows = [] {
  const char* rows = std::getenv("PLAVEX_BENCH_ROWS");
  return rows ? Integer(std::atoi(rows)) : Integer(1000000);
}();

// A shown multi grid of payments in two lines per record (number, name
// and amount; date and paid flag) over a memory data set of `count`
// records, positioned in the middle.
struct TMgBenchGrid {
  std::unique_ptr<TZtMemoryDataset> Data = std::make_unique<TZtMemoryDataset>();
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;

  template <class C>
  void Add(const char16_t* field, const char16_t* caption, Integer line, Integer order, Integer width) {
    auto* c = new C(Form);
    c->SetFieldName(field);
    c->SetCaption(caption);
    c->SetLine(line);
    c->SetOrder(order);
    c->SetWidth(width);
    Grid->AddColumn(c);
  }

  explicit TMgBenchGrid(Integer count) {
    Data->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data->FieldDefs()->Add(u"NAZOV", vcl::ftString, 30);
    Data->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
    Data->FieldDefs()->Add(u"DATUM", vcl::ftDateTime);
    Data->FieldDefs()->Add(u"ZAPLATENE", vcl::ftBoolean);
    Data->Open();
    Data->DisableControls();
    for (Integer i = 1; i <= count; ++i)
      Data->AppendRecord({rtl::Variant(i), rtl::Variant(u"Platba " + rtl::IntToStr(i)), rtl::Variant(i * 1000.25),
                          rtl::Variant(45292.0 + i % 3000), rtl::Variant(i % 2 == 1)});
    Data->EnableControls();
    Data->First();
    Data->MoveBy(count / 2);
    Source.SetDataSet(Data.get());
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 600);
    Grid = new TZtMultiGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(vcl::alClient);
    Grid->BeginLayout();
    Add<TZtMultiGridColumn>(u"CISLO", u"Číslo", 0, 0, 60);
    Add<TZtMultiGridColumn>(u"NAZOV", u"Názov", 0, 1, 200);
    Add<TZtMultiGridColumn>(u"SUMA", u"Suma", 0, 2, 120);
    Add<TZtMultiGridDateColumn>(u"DATUM", u"Dátum", 1, 0, 100);
    Add<TZtMultiGridBooleanColumn>(u"ZAPLATENE", u"Zaplatené", 1, 1, 80);
    Grid->EndLayout();
    Grid->SetDataSource(&Source);
    Form->Show();
    vcl::Application->ProcessMessages();
  }
  ~TMgBenchGrid() {
    rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
  }
  TMgBenchGrid(const TMgBenchGrid&) = delete;
  TMgBenchGrid& operator=(const TMgBenchGrid&) = delete;
};

void MgCounters(benchmark::State& state, TMgBenchGrid& g, Integer renderedBefore, Integer steps) {
  state.counters["rendered"] = benchmark::Counter(double(g.Grid->RowsRendered() - renderedBefore) / double(steps));
  state.counters["bitmaps"] = benchmark::Counter(double(g.Grid->ActiveRows()->RowListCount()));
}

// The whole page rendered again and painted.
void MgPaint(benchmark::State& state, Integer count) {
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  TMgBenchGrid g(count);
  const Integer before = g.Grid->RowsRendered();
  Integer steps = 0;
  for (auto _ : state) {
    g.Grid->RepaintGrid();
    g.Grid->Update();
    ++steps;
  }
  MgCounters(state, g, before, steps);
}

// One row down and painted, then one row up and painted, after `downFirst`
// steps down from the top of the page (-1: to its last visible row).
void MgUpDown(benchmark::State& state, Integer count, Integer downFirst) {
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  TMgBenchGrid g(count);
  g.Grid->SetFocus();
  if (downFirst < 0) downFirst = g.Grid->RowCount() - 1;
  for (Integer i = 0; i < downFirst; ++i) g.Grid->ExecuteGridCommand(7);
  g.Grid->Update();
  const Integer before = g.Grid->RowsRendered();
  Integer steps = 0;
  for (auto _ : state) {
    g.Grid->ExecuteGridCommand(7);
    g.Grid->Update();
    g.Grid->ExecuteGridCommand(6);
    g.Grid->Update();
    steps += 2;
  }
  MgCounters(state, g, before, steps);
}

// In the middle of the page: the records do not scroll.
void MgMove(benchmark::State& state, Integer count) { MgUpDown(state, count, 5); }
// From the last visible row: the step down scrolls the page, the step up
// comes back without scrolling.
void MgScroll(benchmark::State& state, Integer count) { MgUpDown(state, count, -1); }

void BM_MgPaint_Base(benchmark::State& state) { MgPaint(state, 100); }
void BM_MgPaint_Ours(benchmark::State& state) { MgPaint(state, kMgLargeRows); }
void BM_MgMove_Base(benchmark::State& state) { MgMove(state, 100); }
void BM_MgMove_Ours(benchmark::State& state) { MgMove(state, kMgLargeRows); }
void BM_MgScroll_Base(benchmark::State& state) { MgScroll(state, 100); }
void BM_MgScroll_Ours(benchmark::State& state) { MgScroll(state, kMgLargeRows); }

BENCHMARK(BM_MgPaint_Base)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MgPaint_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MgMove_Base)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MgMove_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MgScroll_Base)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MgScroll_Ours)->Unit(benchmark::kMicrosecond);

// The settings string applied to a grid of N columns, one entry each (the
// names in another order and case than the columns'): the time per entry,
// which the sweep sets side by side from 1,000 to 1,000,000 columns.
void BM_MgSettingsApply(benchmark::State& state) {
  const Integer count = Integer(state.range(0));
  auto* form = rtl::NewObject<vcl::TForm>(nullptr);
  auto* grid = new TZtMultiGrid(form);
  grid->SetParent(form);
  grid->BeginLoading();
  for (Integer i = 0; i < count; ++i) {
    auto* c = new TZtMultiGridColumn(form);
    c->SetName(u"col" + rtl::IntToStr(i));
    c->SetLine(i / (ZtMultiGridMaxPlace + 1) % (ZtMultiGridMaxPlace + 1));
    c->SetOrder(i % (ZtMultiGridMaxPlace + 1));
    c->SetParentComponent(grid);
  }
  grid->Loaded();
  String text;
  for (Integer i = count - 1; i >= 0; --i) text += u"COL" + rtl::IntToStr(i) + u"=" + rtl::IntToStr(60 + i % 40) + u";";
  for (auto _ : state) ZtApplyMultiGridSetting(grid, text);
  state.counters["per_item"] =
      benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                     benchmark::Counter::kInvert);
  rtl::FreeObject(form);
}
BENCHMARK(BM_MgSettingsApply)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ZtInitializeUnits();
  const int result = plavex_bench::RunWithRatios(argc, argv, 1.10);
  ZtFinalizeUnits();
  return result;
}
