// Reading the bank's statement CSV through the iterator: a statement-like
// text of 10 MB and of 100 MB (one byte per character, as in code page 1250)
// is given to the iterator as `Text`, and every line is walked with `Next`,
// each value read as a string and the amount and dates converted, as the
// statement import does. Reported: MB/s and lines/s. The per-byte cost of
// the two sizes should be the same (linear); after the runs the program
// prints the CPU time per byte of each size (the best of three
// repetitions) and the ratio of the 100 MB cost to the 10 MB one. On a busy
// machine the ratio drifts by some tens of per cent either way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "base/lib/Core/uCSV.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

// A statement file: twelve values per line, quoted texts with blanks and
// delimiters, amounts with "," as separator; at least `bytes` characters,
// or `lines` lines when given.
String StatementText(size_t bytes, size_t lines = 0) {
  const String kinds[] = {
      S("05.03.24,\"SK31 1200 0000 1987 4263 7541\",\"Platba faktúry 2024/0012\",000019-8742637541,"
        "0200,\"-125,50\",EUR,0000012345,0308,,06.03.24,\"Poznámka, s čiarkou\""),
      S("05.03.24,000019-8742637541/0200,Inkaso,2000145399,0800,\"1250,00\",EUR,117,0558,42,,"
        "\"Ľubomír Šťastný, Tatranská Lomnica\""),
      S("06.03.24,\"SK31 1200 0000 1987 4263 7541\",\"Úhrada \"\"záloha\"\" 3/2024\",123-456,"
        "1100,\"0,04\",EUR,,,,07.03.24,"),
  };
  String text;
  text.reserve(lines ? lines * 130 : bytes + 256);
  for (size_t i = 0; lines ? i < lines : text.size() < bytes; ++i) {
    text += kinds[i % 3];
    text += u"\r\n";
  }
  return text;
}

// Every line walked with its values read, as the statement import does.
int64_t ReadStatement(const String& text) {
  TZtCSVIterator it;
  it.SetDecimalSeparator(u',');
  it.SetDateFormat(u"DD.MM.YY");
  it.SetText(text);
  int64_t lines = 0;
  double sum = 0;
  while (it.Next()) {
    for (Integer i = 0; i < it.ValueCount(); ++i) benchmark::DoNotOptimize(it.ValueToString(i));
    sum += it.ValueToFloat(5);
    sum += it.ValueToDate(0);
    if (!it.ValueToString(10).empty()) sum += it.ValueToDate(10);
    ++lines;
  }
  benchmark::DoNotOptimize(sum);
  return lines;
}

void BM_StatementCSV(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * 1000 * 1000;
  const String text = StatementText(bytes);
  const auto pass = [&text] { return ReadStatement(text); };
  pass();  // once untimed, so that no size is timed on memory the process never touched
  int64_t lines = 0;
  for (auto _ : state) lines += pass();
  const double total = double(text.size()) * double(state.iterations());
  state.SetBytesProcessed(int64_t(total));
  state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
  state.counters["MB"] = double(text.size()) / 1e6;
}

// The same walk per line at 1,000 and 1,000,000 lines.
void BM_StatementCSVLines(benchmark::State& state) {
  const String text = StatementText(0, size_t(state.range(0)));
  ReadStatement(text);
  for (auto _ : state) ReadStatement(text);
  state.counters["per_item"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StatementCSVLines)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StatementCSV)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(3);

class LinearityReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const auto mb = r.counters.find("MB");
      if (mb == r.counters.end()) continue;
      // CPU time per iteration in ns over the bytes of one iteration; the
      // fastest repetition counts (the others met a busier machine).
      const double ns = r.GetAdjustedCPUTime() * 1e6;  // ms -> ns
      const double perByte = ns / (mb->second.value * 1e6);
      const int64_t size = int64_t(mb->second.value + 0.5);
      const auto it = fNsPerByte.find(size);
      if (it == fNsPerByte.end() || perByte < it->second) fNsPerByte[size] = perByte;
    }
  }
  void PrintLinearity() const {
    std::printf("\n%-12s %12s\n", "size (MB)", "ns per byte");
    for (const auto& [mb, ns] : fNsPerByte)
      std::printf("%-12lld %12.3f\n", static_cast<long long>(mb), ns);
    if (fNsPerByte.size() >= 2) {
      const double small = fNsPerByte.begin()->second;
      const double large = fNsPerByte.rbegin()->second;
      std::printf("largest / smallest cost per byte: %.2fx (1.00x is linear)\n", large / small);
    }
  }

 private:
  std::map<int64_t, double> fNsPerByte;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ZtInitializeUnits();
  LinearityReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintLinearity();
  ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}
