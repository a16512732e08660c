// Row buffers on the wire: a multi-row buffer of ten columns written with
// its structure through the in-memory wire writer and read back through the
// reader, at 10,000, 100,000 and 1,000,000 rows, reported as rows/s and the
// time per row ("per_row"), which must stay flat across the sizes. The
// "Memo" variants put one column out of line (a short text per row).
//
// Every case runs once before the clock starts (the target's first read
// touches all its memory for the first time: 178 MB at 1,000,000 rows)
// and then for at least a second, so that the large sizes are timed over
// several iterations rather than one.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/lib/Core/uData.h"
#include "base/lib/Core/uTCPMemory.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

std::unique_ptr<TZtMultiRowsBuffer> Rows(Integer count, bool memo) {
  std::unique_ptr<TZtMultiRowsBuffer> b(NewObject<TZtMultiRowsBuffer>());
  TZtRowBufferStructure* s = b->Structure();
  s->AddNewField()->Init(u"OBJID", dtString, 10);
  s->AddNewField()->Init(u"QTY", dtInteger, 0);
  s->AddNewField()->Init(u"PRICE", dtFloat, 0);
  s->AddNewField()->Init(u"DUE", dtDate, 0);
  s->AddNewField()->Init(u"NAME", dtString, 30);
  s->AddNewField()->Init(u"TOTAL", dtInt64, 0);
  s->AddNewField()->Init(u"CODE", dtString, 4);
  s->AddNewField()->Init(u"RATE", dtFloat, 0);
  s->AddNewField()->Init(u"LINE", dtInteger, 0);
  s->AddNewField()->Init(u"NOTE", memo ? dtMemo : dtString, 12);
  s->CalculateRecordSize();
  b->GuessRowsCount(count);
  for (Integer r = 0; r < count; ++r) {
    b->NewRow();
    b->SetStrData(0, u"000000" + IntToStr(r % 10000));
    b->SetIntData(1, r);
    b->SetFloatData(2, r * 0.25);
    b->SetFloatData(3, 45292 + r % 365);
    b->SetStrData(4, u"Customer " + IntToStr(r));
    b->SetIntData(5, Int64(r) * 1000003);
    b->SetStrDataN(6, TMaybe<String>(r % 7 == 0, u"EUR"));
    b->SetFloatData(7, 1.0 / (r + 1));
    b->SetIntData(8, r % 50);
    if (memo)
      b->SetMemoData(9, u"note " + IntToStr(r));
    else
      b->SetStrData(9, u"note " + IntToStr(r));
  }
  return b;
}

void Report(benchmark::State& state, Int64 rows, Int64 bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
  // seconds per row (printed with an SI prefix, "80n" is 80 ns)
  state.counters["per_row"] = benchmark::Counter(
      double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Write(benchmark::State& state, bool memo) {
  const auto rows = Rows(Integer(state.range(0)), memo);
  IPtr<TZtMemoryTCPWriter> w(NewObject<TZtMemoryTCPWriter>());
  // The writer's memory grows once, before the clock runs, at every size.
  rows->NetSaveS(w.get());
  for (auto _ : state) {
    w->Clear();
    rows->NetSaveS(w.get());
    benchmark::DoNotOptimize(w->Bytes().data());
  }
  Report(state, rows->RowCount(), Int64(w->Bytes().size()));
}

void Read(benchmark::State& state, bool memo) {
  const auto rows = Rows(Integer(state.range(0)), memo);
  IPtr<TZtMemoryTCPWriter> w(NewObject<TZtMemoryTCPWriter>());
  rows->NetSaveS(w.get());
  IPtr<TZtMemoryTCPReader> r(NewObject<TZtMemoryTCPReader>(w->TakeBytes()));
  std::unique_ptr<TZtMultiRowsBuffer> target(NewObject<TZtMultiRowsBuffer>());
  r->Rewind();
  target->NetLoad(r.get());
  for (auto _ : state) {
    r->Rewind();
    target->NetLoad(r.get());
    benchmark::DoNotOptimize(target->RowCount());
  }
  if (target->RowCount() != rows->RowCount()) state.SkipWithError("rows lost");
  Report(state, rows->RowCount(), Int64(r->Position()));
}

void BM_WriteRows(benchmark::State& state) { Write(state, false); }
void BM_ReadRows(benchmark::State& state) { Read(state, false); }
void BM_WriteRowsMemo(benchmark::State& state) { Write(state, true); }
void BM_ReadRowsMemo(benchmark::State& state) { Read(state, true); }

#define SIZES Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(1.0)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WriteRows)->SIZES;
BENCHMARK(BM_ReadRows)->SIZES;
BENCHMARK(BM_WriteRowsMemo)->SIZES;
BENCHMARK(BM_ReadRowsMemo)->SIZES;

}  // namespace

int main(int argc, char** argv) {
  ZtInitializeUnits();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ZtFinalizeUnits();
  return 0;
}
