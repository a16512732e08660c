// Scrolling a data set: every record of 10k to 1M, one Next at a time, with
// a data link of 50 buffers watching (as a grid does) and the current
// record's key read at each step. The time per record must not grow with
// the number of records (linear scrolling); Google Benchmark fits the
// complexity.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "platform/db/DbDataLinks.h"
#include "platform/db/RefDataSet.h"

namespace {

using namespace vcl;
using vcltest::TRefDataSet;

// A data link that only counts what it hears.
class TCountingLink : public TDataLink {
 public:
  long long scrolled = 0;

 protected:
  void DataSetScrolled(Integer distance) override { scrolled += distance; }
};

// One filled data set per size, made once (filling is not what is timed).
TRefDataSet& Filled(Integer count) {
  static std::map<Integer, std::unique_ptr<TRefDataSet>> sets;
  auto& ds = sets[count];
  if (!ds) {
    ds = std::make_unique<TRefDataSet>();
    ds->FieldDefs()->Add(u"ID", ftInteger);
    ds->FieldDefs()->Add(u"NAME", ftWideString, 20);
    ds->Open();
    for (Integer i = 1; i <= count; ++i) ds->AppendRecord({Variant(i), Variant(u"record")});
  }
  return *ds;
}

void BM_ScrollAll(benchmark::State& state) {
  const auto count = Integer(state.range(0));
  TRefDataSet& ds = Filled(count);
  TDataSource source;
  source.SetDataSet(&ds);
  TCountingLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(50);
  TField* id = ds.FieldByName(u"ID");
  long long sum = 0;
  for (auto _ : state) {
    ds.First();
    while (!ds.Eof()) {
      sum += id->AsInteger();
      ds.Next();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetComplexityN(count);
  state.counters["ns/record"] = benchmark::Counter(
      double(count) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (link.scrolled != (long long)(count - 50) * (long long)state.iterations())
    state.SkipWithError("the link did not see every shift of its window");
}
BENCHMARK(BM_ScrollAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
