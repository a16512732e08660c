// The statement import's own work, without files: the bank driver parsing a
// statement text of 100k lines (the layout of scripts/bench-io-floor.sh)
// into a statement, the statement's document size computed, and the
// document written into a buffer that is reused (so that the kernel's page
// faults do not count). Reported per line and per output byte, with the
// statement's memory per line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/lib/hbd/uHBDDriver.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

constexpr long kLines = 100000;

String StatementText(long lines) {
  String text;
  text.reserve(size_t(lines) * 112);
  char buf[256];
  for (long i = 0; i < lines; ++i) {
    const int day = 1 + int(i % 28);
    const int n = std::snprintf(buf, sizeof buf,
                                "%02d.03.24,19-1234567890/0200,\"Platba faktury %ld\",%ld,0200,\"%s%ld,%02ld\","
                                "EUR,%010ld,0308,,%02d.03.24,\"Dodavatel %ld\"\r\n",
                                day, i, 2000000000L + i, i % 3 ? "-" : "", 1 + i % 9999, i % 100, i, day, i % 977);
    text.append(buf, buf + n);
  }
  return text;
}

struct TUnits {
  TUnits() { ZtInitializeUnits(); }
  ~TUnits() { ZtFinalizeUnits(); }
};

TUnits& Units() {
  static TUnits units;
  return units;
}

const String& Text() {
  static const String text = StatementText(kLines);
  return text;
}

void BM_StatementParse(benchmark::State& state) {
  Units();
  TZtVUBDriver driver;
  size_t memory = 0;
  for (auto _ : state) {
    TZtHBDBankStatement statement;
    driver.ParseBankStatement(Text(), &statement);
    memory = statement.MemoryUsed();
    benchmark::DoNotOptimize(statement.RowCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["bytes/line"] = double(memory) / double(kLines);
}
BENCHMARK(BM_StatementParse)->Unit(benchmark::kMillisecond);

void BM_StatementSize(benchmark::State& state) {
  Units();
  TZtVUBDriver driver;
  TZtHBDBankStatement statement;
  driver.ParseBankStatement(Text(), &statement);
  for (auto _ : state) benchmark::DoNotOptimize(statement.Utf16XMLSize(ZtHBDStatementRootName));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StatementSize)->Unit(benchmark::kMillisecond);

void BM_StatementWrite(benchmark::State& state) {
  Units();
  TZtVUBDriver driver;
  TZtHBDBankStatement statement;
  driver.ParseBankStatement(Text(), &statement);
  std::vector<Byte> out(size_t(statement.Utf16XMLSize(ZtHBDStatementRootName)));
  for (auto _ : state) {
    statement.WriteUtf16Bytes(ZtHBDStatementRootName, out.data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_StatementWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
