// The framework DB grid's own walks over 1,000,000 rows against what the
// same work costs without it, side by side in one run:
// - sorting by a title click (the grid's title message, the data set's
//   sorter underneath) against SQLite's ORDER BY over the same rows in an
//   in-memory table;
// - selecting all rows and copying them to the clipboard as text against
//   writing the same text to a file.
//
// "BM_X_Ours" is set against "BM_X_Base" in the ratio table printed at the
// end. PLAVEX_BENCH_ROWS sets another row count (a quick look).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "platform/db/DbDataLinks.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

const Integer kGridRows = [] {
  const char* rows = std::getenv("PLAVEX_BENCH_ROWS");
  return rows ? Integer(std::atoi(rows)) : Integer(1000000);
}();

String GridBenchName(Integer i) {
  static const char16_t* const words[] = {u"Žilina", u"čaj", u"Cesta", u"chata", u"hora", u"Ábel", u"dom", u"Šaľa"};
  return String(words[(i * 7919) % 8]) + u" " + rtl::IntToStr((i * 104729) % 1000003);
}

double GridBenchAmount(Integer i) { return double((i * 7919) % 100003) / 4.0; }

// A shown framework DB grid over a memory data set of CISLO, NAZOV, SUMA,
// and an SQLite table of the same rows.
struct TGridTables {
  std::unique_ptr<TZtMemoryDataset> Data;
  vcl::TDataSource Source;
  vcl::TForm* Form = nullptr;
  TZtDBGrid* Grid = nullptr;
  sqlite3* Lite = nullptr;

  TGridTables() {
    vcl::UseHeadlessBackend();
    Data = std::make_unique<TZtMemoryDataset>();
    Data->FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data->FieldDefs()->Add(u"NAZOV", vcl::ftString, 20);
    Data->FieldDefs()->Add(u"SUMA", vcl::ftFloat);
    Data->Open();
    Data->DisableControls();
    sqlite3_open(":memory:", &Lite);
    sqlite3_exec(Lite, "CREATE TABLE t(cislo INTEGER, nazov TEXT, suma REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(Lite, "INSERT INTO t VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (Integer i = 0; i < kGridRows; ++i) {
      const String name = GridBenchName(i);
      Data->AppendRecord({rtl::Variant(i + 1), rtl::Variant(name), rtl::Variant(GridBenchAmount(i))});
      const std::string text = rtl::StringToUtf8(name);
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_text(insert, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, GridBenchAmount(i));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(Lite, "COMMIT", nullptr, nullptr, nullptr);
    Data->EnableControls();
    Data->First();
    Source.SetDataSet(Data.get());
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 660, 460);
    Grid = new TZtDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 640, 440);
    Grid->SetDataSource(&Source);
    Grid->SetMultiSelect(true);
    Grid->SetTitleButtons(true);
    Form->Show();
    vcl::Application->ProcessMessages();
  }
  ~TGridTables() {
    rtl::FreeObject(Form);
    sqlite3_close(Lite);
  }
};

// Made by the first benchmark, freed before the units end.
std::unique_ptr<TGridTables> gGridTables;

TGridTables& GridTables() {
  if (!gGridTables) gGridTables = std::make_unique<TGridTables>();
  return *gGridTables;
}

// --- sorting by a title click ------------------------------------------------

void BM_GridSort_Ours(benchmark::State& state) {
  TGridTables& t = GridTables();
  for (auto _ : state) {
    // Each click sorts by NAZOV, ascending and descending in turn.
    t.Grid->Perform(ZM_TITLEPRESS, 1, 0);
    benchmark::ClobberMemory();
  }
}

void BM_GridSort_Base(benchmark::State& state) {
  TGridTables& t = GridTables();
  bool ascending = true;
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    const char* sql = ascending ? "SELECT rowid FROM t ORDER BY nazov" : "SELECT rowid FROM t ORDER BY nazov DESC";
    sqlite3_prepare_v2(t.Lite, sql, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    ascending = !ascending;
  }
}

// --- select all and copy -------------------------------------------------------

void BM_GridCopyAll_Ours(benchmark::State& state) {
  TGridTables& t = GridTables();
  for (auto _ : state) {
    t.Grid->SelectAll();
    t.Grid->SaveDataToClipboard2(false, 0);
    state.PauseTiming();
    t.Grid->UnselectAll();
    state.ResumeTiming();
  }
}

void BM_GridCopyAll_Base(benchmark::State& state) {
  TGridTables& t = GridTables();
  t.Grid->SelectAll();
  t.Grid->SaveDataToClipboard2(false, 0);
  t.Grid->UnselectAll();
  const std::string text = rtl::StringToUtf8(vcl::Clipboard()->AsText());
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "plavex-bench-dbgrid-copy.txt";
  for (auto _ : state) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
  }
  std::filesystem::remove(file);
  state.counters["bytes"] = double(text.size());
}

// The two halves of the copy on their own (no ratio): selecting every row,
// and making the text of the selected rows.
void BM_GridCopyAllPhase_Select(benchmark::State& state) {
  TGridTables& t = GridTables();
  for (auto _ : state) {
    t.Grid->SelectAll();
    state.PauseTiming();
    t.Grid->UnselectAll();
    state.ResumeTiming();
  }
}
void BM_GridCopyAllPhase_Text(benchmark::State& state) {
  TGridTables& t = GridTables();
  t.Grid->SelectAll();
  for (auto _ : state) {
    bool done = false;
    benchmark::DoNotOptimize(t.Grid->DataText2(false, 0, done));
  }
  t.Grid->UnselectAll();
}
BENCHMARK(BM_GridCopyAllPhase_Select)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridCopyAllPhase_Text)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridSort_Ours)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GridSort_Base)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GridCopyAll_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridCopyAll_Base)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ZtInitializeUnits();
  plavex_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(3.0);
  gGridTables.reset();
  ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}
