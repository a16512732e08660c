// The expression evaluator: parsing (Prepare) of typical report and grid
// expressions, and the per-row cost of evaluating them, as a report and a
// grid pay it for every record:
// - a prepared expression over a data set's current record (reports:
//   prepare once, Value per row);
// - the framework evaluators' record operations (grids: EvalDisplay per row
//   and column), over a field list and over a business object with a
//   parameter set, for an expression of fields (its parse is kept per text)
//   and one with IF (the framework evaluators' lazy functions parse their
//   chosen texts anew at every evaluation);
// - IF's and IfCase's conditions alone, prepared, per row: what the
//   conditional forms cost beyond their comparisons (a prepared expression
//   parses the texts of its lazy functions once);
// - hostile texts of 77,756 bytes that nest beyond the nesting limit:
//   preparing one, and a grid's evaluation per row of one (the failed parse
//   is kept for the text, as any other).
// The host's side (report channel, function library, business objects) is
// the tests' stand-in.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/lib/Core/ExprTestSupport.h"
#include "base/lib/Core/qrexpr.h"
#include "base/lib/Core/uEvalObj.h"
#include "platform/db/DbFields.h"
#include "platform/db/RefDataSet.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

// Units and the host stand-in for the whole program.
exprtest::TExprHost& Host() {
  static bool initialised = [] {
    ZtInitializeUnits();
    return true;
  }();
  (void)initialised;
  static exprtest::TExprHost host;
  return host;
}

const char16_t* const kExpressions[] = {
    u"[AMOUNT] * 1.2 + [ID]",
    u"([AMOUNT] > 100) and ([NAME] <> 'x')",
    u"IF([AMOUNT] > 100, 'big', 'small')",
    u"IfCase([ID], 1, 'one', 2, 'two', 'many') + ' ' + [NAME]",
    // The conditions of the two above alone.
    u"[AMOUNT] > 100",
    u"[ID] = 1",
};

void BM_Prepare(benchmark::State& state) {
  TQREvaluator e;
  e.SetReportChannel(Host().Channel());
  const char16_t* text = kExpressions[state.range(0)];
  for (auto _ : state) {
    e.Prepare(text);
    benchmark::DoNotOptimize(e.GetFifo());
  }
}
BENCHMARK(BM_Prepare)->DenseRange(0, 3);

void BM_PreparedPerRow(benchmark::State& state) {
  vcltest::TRefDataSet ds;
  ds.SetName(u"Orders");
  ds.FieldDefs()->Add(u"ID", vcl::ftInteger);
  ds.FieldDefs()->Add(u"NAME", vcl::ftWideString, 20);
  ds.FieldDefs()->Add(u"AMOUNT", vcl::ftFloat);
  ds.Open();
  for (Integer i = 1; i <= 1000; ++i)
    ds.AppendRecord({Variant(i), Variant(u"record"), Variant(i * 0.75)});
  IPtr<IZtList<vcl::TDataSet*>> list = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  list->Add(&ds);
  TQREvaluator e;
  e.SetReportChannel(Host().Channel());
  e.SetDataSetsList(list.get());
  e.Prepare(kExpressions[state.range(0)]);
  ds.First();
  TQREvResult r;
  for (auto _ : state) {
    e.Value(r);
    benchmark::DoNotOptimize(r);
    ds.Next();
    if (ds.Eof()) ds.First();
  }
}
BENCHMARK(BM_PreparedPerRow)->DenseRange(0, 5);

void BM_FieldListDisplayPerRow(benchmark::State& state) {
  TZtFieldList fields;
  TZtParameter* id = fields.Add(u"ID", u"", dtInteger);
  fields.Add(u"NAME", u"", dtString)->SetAsString(u"record");
  TZtParameter* amount = fields.Add(u"AMOUNT", u"", dtFloat);
  TZtFieldListEvaluator e;
  e.SetReportChannel(Host().Channel());
  const char16_t* text = kExpressions[state.range(0)];
  Integer row = 0;
  for (auto _ : state) {
    ++row;
    id->SetAsInteger(row % 5);
    amount->SetAsFloat(row * 0.75);
    const TZtEvalDisplayResult d = e.EvalDisplay(&fields, text, u"");
    benchmark::DoNotOptimize(d.Data);
  }
}
BENCHMARK(BM_FieldListDisplayPerRow)->DenseRange(0, 3);

void BM_ObjectDisplayPerRow(benchmark::State& state) {
  IPtr<IZtBusinessObject> object = NewObject<exprtest::TExprObject>(Host().Space(), TGUID());
  auto* fields = &dynamic_cast<exprtest::TExprObject*>(object.get())->Fields();
  fields->SetInteger(u"ID", 1);
  fields->SetString(u"NAME", u"record");
  TZtParameters params;
  params.NewFromDataType(dtFloat, u"AMOUNT");
  TZtObjectEvaluator e;
  e.SetReportChannel(Host().Channel());
  const char16_t* text = kExpressions[state.range(0)];
  Integer row = 0;
  for (auto _ : state) {
    ++row;
    params.GetParam(0)->SetAsFloat(row * 0.75);
    const TZtEvalDisplayResult d = e.EvalDisplay(object.get(), &params, text, u"");
    benchmark::DoNotOptimize(d.Data);
  }
}
BENCHMARK(BM_ObjectDisplayPerRow)->DenseRange(0, 3);

// Nested parentheses; nested minus signs with parentheses (each sign reads
// as "0-", and the right operand of a minus has its operators swapped);
// a sum nested in parentheses. Each is padded with blanks to 77,756 bytes.
String HostileText(int64_t shape) {
  auto repeat = [](StringView part, size_t n) {
    String s;
    for (size_t i = 0; i < n; ++i) s += part;
    return s;
  };
  constexpr size_t kBytes = 77756;
  String text;
  switch (shape) {
    case 0: text = repeat(u"(", kBytes / 2) + u"1" + repeat(u")", kBytes / 2 - 1); break;
    case 1: text = repeat(u"-(", kBytes / 3) + u"1" + repeat(u")", kBytes / 3); break;
    default: text = repeat(u"(1+", kBytes / 4) + u"1" + repeat(u")", kBytes / 4); break;
  }
  text.resize(kBytes, u' ');
  return text;
}

void BM_PrepareHostile(benchmark::State& state) {
  TQREvaluator e;
  e.SetReportChannel(Host().Channel());
  const String text = HostileText(state.range(0));
  for (auto _ : state) {
    e.Prepare(text);
    benchmark::DoNotOptimize(e.GetFifo());
  }
}
BENCHMARK(BM_PrepareHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_HostileDisplayPerRow(benchmark::State& state) {
  TQREvaluator e;
  const String text = HostileText(state.range(0));
  for (auto _ : state) {
    const TZtEvalDisplayResult d = e.EvalDisplay(text, u"");
    benchmark::DoNotOptimize(d.ExceptionError);
  }
}
BENCHMARK(BM_HostileDisplayPerRow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
