// Painting a grid costs the same whatever its number of rows: a string grid
// of 100, of 1,000 and of 1,000,000 rows (the visible cells written alike) are
// painted into a bitmap, headless, at the top and scrolled to the middle;
// and the keyboard's Page Down through each. The same for the data-aware
// grid over a data set of 100 and of 100,000 records, at the first record
// and in the middle. The framework DB grid over 100 and 1,000,000 records
// whose texts are all alike, at the first record and in the middle.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zrl/uUnitList.h"
#include "platform/db/DbTestSupport.h"
#include "base/lib/cmpl/uZtDBGrid.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uVclGrids.h"

namespace {

using namespace vcl;

struct TGridBench {
  TForm* Form;
  zt::TZVclStringGrid* Grid;
  TBitmap Bitmap;
  explicit TGridBench(Integer rows) {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 700, 500);
    Grid = new zt::TZVclStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 640, 440);
    Grid->SetColCount(8);
    Grid->SetRowCount(rows);
    Grid->SetDrawingStyle(zt::gdsClassic);
    Form->Show();
    Application->ProcessMessages();
    Bitmap.SetSize(640, 440);
  }
  ~TGridBench() { rtl::FreeObject(Form); }
  // Writes the cells in view (rows from `top`).
  void Fill(Integer top) {
    for (Integer r = top; r < std::min(Grid->RowCount(), top + 20); ++r)
      for (Integer c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, r, u"Bunka " + rtl::IntToStr(c));
  }
};

void BM_GridPaint(benchmark::State& state) {
  const auto rows = Integer(state.range(0));
  const bool middle = state.range(1) != 0;
  TGridBench b(rows);
  const Integer top = middle ? rows / 2 : 1;
  b.Grid->SetTopRow(std::min(top, rows - 1));
  b.Fill(b.Grid->TopRow());
  for (auto _ : state) {
    b.Grid->PaintTo(b.Bitmap.Canvas()->Handle(), 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GridPaint)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({1000000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_GridPageDown(benchmark::State& state) {
  const auto rows = Integer(state.range(0));
  TGridBench b(rows);
  for (auto _ : state) {
    Word key = VK_NEXT;
    b.Grid->KeyDown(key, {});
    if (b.Grid->Row() >= rows - 1) b.Grid->SetRow(1);
  }
}
BENCHMARK(BM_GridPageDown)->Arg(100)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

struct TDBGridBench {
  std::unique_ptr<vcltest::TRefDataSet> DataSet;
  TDataSource Source;
  TForm* Form;
  zt::TZVclDBGrid* Grid;
  TBitmap Bitmap;
  explicit TDBGridBench(Integer records) {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    DataSet = vcltest::MakeNumbered(records);
    Source.SetDataSet(DataSet.get());
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 700, 500);
    Grid = new zt::TZVclDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 640, 440);
    Grid->SetDataSource(&Source);
    Form->Show();
    Application->ProcessMessages();
    Bitmap.SetSize(640, 440);
  }
  ~TDBGridBench() { rtl::FreeObject(Form); }
};

void BM_DBGridPaint(benchmark::State& state) {
  const auto records = Integer(state.range(0));
  TDBGridBench b(records);
  if (state.range(1) != 0) b.DataSet->MoveBy(records / 2);
  for (auto _ : state) {
    b.Grid->PaintTo(b.Bitmap.Canvas()->Handle(), 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DBGridPaint)
    ->Args({100, 0})
    ->Args({100000, 0})
    ->Args({100, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// One record down per step, the grid following (and scrolling its rows).
void BM_DBGridScroll(benchmark::State& state) {
  const auto records = Integer(state.range(0));
  TDBGridBench b(records);
  for (auto _ : state) {
    b.DataSet->Next();
    if (b.DataSet->Eof()) b.DataSet->First();
    b.Grid->PaintTo(b.Bitmap.Canvas()->Handle(), 0, 0);
  }
}
BENCHMARK(BM_DBGridScroll)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The framework DB grid over records that all show the same texts, so that
// 100 and 1,000,000 records paint the same cells.
struct TZtDBGridBench {
  std::unique_ptr<vcltest::TRefDataSet> DataSet;
  TDataSource Source;
  TForm* Form;
  zt::TZtDBGrid* Grid;
  TBitmap Bitmap;
  explicit TZtDBGridBench(Integer records) {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    DataSet = std::make_unique<vcltest::TRefDataSet>();
    DataSet->FieldDefs()->Add(u"ID", ftInteger);
    DataSet->FieldDefs()->Add(u"NAME", ftWideString, 30);
    DataSet->FieldDefs()->Add(u"AMOUNT", ftFloat);
    DataSet->Open();
    DataSet->DisableControls();
    for (Integer i = 1; i <= records; ++i)
      DataSet->AppendRecord({rtl::Variant(7), rtl::Variant(u"Platba"), rtl::Variant(1234.5)});
    DataSet->EnableControls();
    DataSet->First();
    Source.SetDataSet(DataSet.get());
    Form = rtl::NewObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 700, 500);
    Grid = new zt::TZtDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 640, 440);
    Grid->SetTitleButtons(true);
    Grid->SetMultiSelect(true);
    Grid->SetDataSource(&Source);
    Form->Show();
    Application->ProcessMessages();
    Bitmap.SetSize(640, 440);
  }
  ~TZtDBGridBench() { rtl::FreeObject(Form); }
};

void BM_ZtDBGridPaint(benchmark::State& state) {
  const auto records = Integer(state.range(0));
  TZtDBGridBench b(records);
  if (state.range(1) != 0) b.DataSet->MoveBy(records / 2);
  for (auto _ : state) {
    b.Grid->PaintTo(b.Bitmap.Canvas()->Handle(), 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ZtDBGridPaint)
    ->Args({100, 0})
    ->Args({1000000, 0})
    ->Args({100, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
