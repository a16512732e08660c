// The named logs: lines per second written to the shared log file by one
// and by eight threads, and the cost of a line that a log does not write
// (below its level, or the log switched off) - which must stay a few
// nanoseconds: no formatting, no lock, no allocation.
//
// The log file goes to a temporary folder (rotated at 64 MB, one old part
// kept) that is removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uUnitList.h"
#include "zt/zrl/uZRLLogs.h"

namespace {

using namespace zt;

std::string gDir;
TZtCustomLog* gLog = nullptr;       // on, level logInfo, file target
TZtCustomLog* gQuietLog = nullptr;  // off

void SetUp() {
  char tmpl[] = "/tmp/plavex_bench_log_XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  gDir = tmpl;
  std::ofstream(gDir + "/ZANTOR.CFG")
      << "[Client]\n[Server]\n[Logs]\nLogsDirectory=" << gDir
      << "\nMaxLogSize=67108864\nMaxLogFileParts=1\n[Log.Bench]\nEnabled=1\nLevel=5\n";
  ZtSetDefaultLogsDirectory(Utf8ToString(gDir + "/"));
  ZtSetLogConfigurationFile(Utf8ToString(gDir + "/ZANTOR.CFG"));
  gLog = NewObject<TZtCustomLog>(String(u"Bench"), true);
  gQuietLog = NewObject<TZtCustomLog>(String(u"BenchQuiet"), true);
}

void TearDown() {
  FreeObject(gQuietLog);
  FreeObject(gLog);
  ZtSetLogConfigurationFile(u"");
  ZtSetDefaultLogsDirectory(u"");
  std::system(("rm -rf '" + gDir + "'").c_str());
}

// --- lines that are not written -------------------------------------------------

void BM_BelowLevel_LogFmt(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) CFxLog::LogFmt(gLog, llDebug, u"value %d of %s", {i++, u"text"});
}
BENCHMARK(BM_BelowLevel_LogFmt);

void BM_BelowLevel_LogText(benchmark::State& state) {
  for (auto _ : state) CFxLog::Log(gLog, llDebug, u"a debug line");
}
BENCHMARK(BM_BelowLevel_LogText);

void BM_BelowLevel_WriteEventFmt(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) gLog->WriteEventFmt(logDebug, u"value %d", {i++});
}
BENCHMARK(BM_BelowLevel_WriteEventFmt);

void BM_SwitchedOff_Log(benchmark::State& state) {
  for (auto _ : state) CFxLog::Log(gQuietLog, llText, u"never written");
}
BENCHMARK(BM_SwitchedOff_Log);

void BM_BelowLevel_8Threads(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) CFxLog::LogFmt(gLog, llDebug, u"value %d", {i++});
}
BENCHMARK(BM_BelowLevel_8Threads)->Threads(8);

// For scale: one call through a virtual function that loads one atomic
// byte - the unit the checks above are made of (about three of them).
struct TProbe {
  virtual ~TProbe() = default;
  virtual Byte Get() const { return fValue.load(std::memory_order_relaxed); }
  std::atomic<Byte> fValue{5};
};
void BM_Scale_OneVirtualAtomicLoad(benchmark::State& state) {
  TProbe probe;
  TProbe* p = &probe;
  benchmark::DoNotOptimize(p);
  for (auto _ : state) benchmark::DoNotOptimize(p->Get());
}
BENCHMARK(BM_Scale_OneVirtualAtomicLoad);

// --- lines written to the file ---------------------------------------------------

void BM_FileLines(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) CFxLog::LogFmt(gLog, llText, u"line %d of the benchmark, thread %d", {i++, state.thread_index()});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileLines)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ZtInitializeUnits();
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  TearDown();
  ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}
