// The profiler's costs: one Enter/Exit pair on a handle while profiling is
// off (a no-op handle, and a live handle of a stopped service - both must
// stay a few nanoseconds: no lock, no allocation, no counter read), the same
// pair while profiling records into the record store's temporary file
// (records per second), and the replay of 10 million records into method
// statistics. The viewer: showing the statistics of 1 million records in
// the profiling window (three groupings, three pages) set against reading
// them into the statistics output alone; it must stay within 3x. Opening a
// profile file in the window over 10,000 / 100,000 / 1,000,000 entries on
// 1 / 1,000 / 100,000 threads: the time per entry must not grow with the
// entries or the threads, and the memory the open profile holds must stay
// within 5x of the file (counters "ns/entry", "held/file", and
// "peak/file" for the most the process grew by while opening).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchRatio.h"
#include "base/lib/profilerw/iProfilerAreas.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclListView.h"
#include "zt/profilere/fProfilingHandler.h"
#include "zt/profilere/rProfilingHandler.h"
#include "zt/profilere/uProfiler.h"
#include "zt/profilere/uProfilerACe.h"
#include "zt/profilere/uProfilerDataStore.h"
#include "zt/profilere/uProfilerOutputStatistics.h"
#include "zt/zrl/uAppContext.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace zt;

IPtr<IZtApplicationContext> gContext;
IPtr<IZtProfilerACe> gService;
IPtr<TZtProfilerDataStore> gStore;

IZtProfilingHandler& Handler() { return *IntfCast<IZtProfilingHandler>(gService); }

void SetUp() {
  gContext = ZtNewApplicationContext(nullptr);
  IntfCast<IZtApplicationContextInternals>(gContext)->RegisterExtension(
      IZtProfilerACe::IID, IPtr<IZtProfilerACe>(NewObject<TZtProfilerACe>()).get());
  gService = ContextGet<IZtProfilerACe>(gContext.get());
  gStore = NewObject<TZtProfilerDataStore>();
  gStore->Init();
  IntfCast<IZtProfilerACeController>(gService)->SetDataStore(gStore.get());
}

void TearDown() {
  gService = nullptr;
  IntfCast<IZtDisposable>(gContext)->Dispose();
  gContext = nullptr;
  gStore->Dispose();
  gStore = nullptr;
}

// Replays and empties the store (the records are dropped).
void EmptyStore() {
  IPtr<IZtProfilerOutput> output = CFxProfilerOutputStatistic::New(&Handler());
  IntfCast<IZtExportStatistics>(gService)->ExportStatistics(output.get(), ogbAreaClassMethod);
  IntfCast<IZtDisposable>(output)->Dispose();
}

// --- profiling off ---------------------------------------------------------------

void BM_PairOff_NoOpHandle(benchmark::State& state) {
  IPtr<IZtProfiler> handle = NewObject<TZtDummyProfiler>(u"BO");
  for (auto _ : state) {
    handle->EnterProc(u"TBusinessObject", u"Load", nullptr);
    handle->ExitProc(u"TBusinessObject", u"Load", nullptr);
  }
}
BENCHMARK(BM_PairOff_NoOpHandle);

void BM_PairOff_LiveHandle(benchmark::State& state) {
  IPtr<IZtProfiler> handle = gService->GetBOProfiler();
  if (Handler().GetEnabled()) state.SkipWithError("profiling runs");
  for (auto _ : state) {
    handle->EnterProc(u"TBusinessObject", u"Load", nullptr);
    handle->ExitProc(u"TBusinessObject", u"Load", nullptr);
  }
}
BENCHMARK(BM_PairOff_LiveHandle);

void BM_PairOff_LiveHandleNumericMethod(benchmark::State& state) {
  IPtr<IZtProfiler> handle = gService->GetTCPProfiler();
  Integer method = 0;
  for (auto _ : state) {
    handle->EnterProc(u"TTcpClient", method, nullptr);
    handle->ExitProc(u"TTcpClient", method, nullptr);
    ++method;
  }
}
BENCHMARK(BM_PairOff_LiveHandleNumericMethod);

// --- profiling on ----------------------------------------------------------------

void BM_PairOn_Recorded(benchmark::State& state) {
  IPtr<IZtProfiler> handle = gService->GetBOProfiler();
  if (state.thread_index() == 0) Handler().Start();
  for (auto _ : state) {
    handle->EnterProc(u"TBusinessObject", u"Load", nullptr);
    handle->ExitProc(u"TBusinessObject", u"Load", nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 2);  // records
  if (state.thread_index() == 0) {
    Handler().Stop();
    EmptyStore();
  }
}
BENCHMARK(BM_PairOn_Recorded)->Threads(1)->Threads(4)->UseRealTime();

// --- replay ----------------------------------------------------------------------

// 10 million records of 16 methods on 4 threads, calls nested three deep.
void FillStore(Int64 records) {
  Cardinal ids[4][16];
  for (Cardinal t = 0; t < 4; ++t)
    for (int m = 0; m < 16; ++m)
      ids[t][m] = gStore->GetMethodID(u"BO", u"TClass" + IntToStr(m % 4),
                                      u"Method" + IntToStr(m), 1000 + t);
  Int64 counter = 1;
  Int64 written = 0;
  for (Int64 round = 0; written < records; ++round) {
    const Cardinal t = Cardinal(round % 4);
    const Int64 m = (round / 4) % 16;
    const Cardinal a = ids[t][m], b = ids[t][(m + 5) % 16], c = ids[t][(m + 9) % 16];
    gStore->EnterProc(a, 1000 + t, counter++, nullptr);
    gStore->EnterProc(b, 1000 + t, counter++, nullptr);
    gStore->EnterProc(c, 1000 + t, counter += 3, nullptr);
    gStore->ExitProc(c, 1000 + t, counter += 7, nullptr);
    gStore->ExitProc(b, 1000 + t, counter += 2, nullptr);
    gStore->ExitProc(a, 1000 + t, counter += 11, nullptr);
    written += 6;
  }
}

void BM_Replay10M(benchmark::State& state) {
  const Int64 records = 10'000'000;
  Handler().Start();  // opens the record stream
  Handler().Stop();
  for (auto _ : state) {
    state.PauseTiming();
    FillStore(records);
    IPtr<IZtProfilerOutput> output = CFxProfilerOutputStatistic::New(&Handler());
    state.ResumeTiming();
    IntfCast<IZtExportStatistics>(gService)->ExportStatistics(output.get(), ogbAreaClassMethod);
    state.PauseTiming();
    const bool complete = IntfCast<IZtMethodsList>(output)->GetCount() == 64;
    IntfCast<IZtDisposable>(output)->Dispose();
    state.ResumeTiming();
    if (!complete) {
      state.SkipWithError("the replay lost methods");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_Replay10M)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the viewer -------------------------------------------------------------------

constexpr Int64 kViewerRecords = 1'000'000;

// Reading the records into the statistics output.
void BM_Open1M_Base(benchmark::State& state) {
  Handler().Start();
  Handler().Stop();
  for (auto _ : state) {
    state.PauseTiming();
    FillStore(kViewerRecords);
    state.ResumeTiming();
    IPtr<IZtProfilerOutput> output = CFxProfilerOutputStatistic::New(&Handler());
    IntfCast<IZtExportStatistics>(gService)->ExportStatistics(output.get(), ogbAreaClassMethod);
    benchmark::DoNotOptimize(IntfCast<IZtMethodsList>(output)->GetCount());
    state.PauseTiming();
    IntfCast<IZtDisposable>(output)->Dispose();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kViewerRecords);
}

// The same records shown in the profiling window, its rows in view read.
void BM_Open1M_Ours(benchmark::State& state) {
  Handler().Start();
  Handler().Stop();
  Handler().ShowControlForm();
  TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*gService).ControlForm();
  for (auto _ : state) {
    state.PauseTiming();
    FillStore(kViewerRecords);
    state.ResumeTiming();
    form->ShowStatistics();
    vcl::TListView* list = form->Frame(ogbAreaClassMethod)->lvMethodStatistics;
    for (Integer i = 0; i < list->Items()->Count() && i < 40; ++i) benchmark::DoNotOptimize(list->Items()->Item(i));
  }
  state.SetItemsProcessed(state.iterations() * kViewerRecords);
}
BENCHMARK(BM_Open1M_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open1M_Base)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- opening a profile file ---------------------------------------------------------

// The files made for the run, removed at its end, and the entries of
// their first grouping.
struct TProfileFile {
  std::string Name;
  Integer Entries = 0;
};
std::map<std::pair<Int64, Int64>, TProfileFile> gProfileFiles;

// A profile file of `entries` methods spread evenly over `threads` threads
// (fewer threads when there are fewer entries), each called once; on a
// thread each method calls the next one, so every entry but a thread's
// last has a child. The three groupings, as the window saves them.
const TProfileFile& ProfileFile(Int64 entries, Int64 threads) {
  TProfileFile& made = gProfileFiles[{entries, threads}];
  if (!made.Name.empty()) return made;
  std::string& file = made.Name;
  file = (std::filesystem::temp_directory_path() /
          ("plavex-bench-" + std::to_string(::getpid()) + "-" + std::to_string(entries) + "-" +
           std::to_string(threads) + ".ap"))
             .string();
  TZtProfileOutputs outputs;
  outputs[0] = CFxProfilerOutputStatistic::New(&Handler());
  auto* first = IntfCast<IZtProfilerOutputExportStatistics>(outputs[0]).get();
  auto* firstList = IntfCast<IZtMethodsListInternals>(outputs[0]).get();
  std::vector<IPtr<IZtMethodStatistics>> last(size_t(std::min(entries, threads)));
  for (Int64 i = 0; i < entries; ++i) {
    const size_t thread = size_t(i % Int64(last.size()));
    IPtr<IZtProfilerMathodCallData> data = NewObject<TZtProfilerMathodCallData>(
        u"BO", u"TClass" + IntToStr(Integer(i % 50)), u"Method" + IntToStr(Integer(i)), Cardinal(1000 + thread));
    first->AddMethod(data.get(), ogbAreaClassMethod);
    first->AddCall(data.get(), ogbAreaClassMethod, nullptr, 1000 + i % 977, nullptr, nullptr);
    IPtr<IZtMethodStatistics> entry = firstList->Find(data->GetHash(ogbAreaClassMethod));
    if (last[thread]) IntfCast<IZtMethodStatisticsInternals>(last[thread])->AddChildCall(entry.get(), 500);
    last[thread] = entry;
  }
  last.clear();
  for (const auto& [index, groupBy] : {std::pair{1, ogbAreaMethod}, std::pair{2, ogbArea}}) {
    outputs[size_t(index)] = CFxProfilerOutputStatistic::New(&Handler());
    IntfCast<IZtExportStatistics>(outputs[0])->ExportStatistics(outputs[size_t(index)].get(), groupBy);
  }
  made.Entries = IntfCast<IZtMethodsList>(outputs[0])->GetCount();
  TMemoryStream stream;
  CFxProfilerOutputStatistic::WriteProfile(&stream, outputs);
  CFxProfilerOutputStatistic::DisposeOutputs(outputs);
  stream.SaveToFile(Utf8ToString(file));
  return made;
}

// The bytes the heap holds, with the large blocks it maps on their own.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The process's resident memory (the current amount, or its high-water
// mark since the last reset), in bytes.
size_t ResidentBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return size_t(std::strtoull(line.c_str() + std::strlen(field), nullptr, 10)) * 1024;
  return 0;
}
void ResetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The profile file opened in the profiling window, as Open does: read,
// three pages filled, the first row chosen.
void BM_OpenProfileFile(benchmark::State& state) {
  const Int64 entries = state.range(0), threads = state.range(1);
  const TProfileFile& made = ProfileFile(entries, threads);
  const String file = Utf8ToString(made.Name);
  const String empty = Utf8ToString(ProfileFile(0, 1).Name);
  const double fileBytes = double(std::filesystem::file_size(StringToUtf8(file)));
  Handler().ShowControlForm();
  TZtProfilingForm* form = dynamic_cast<TZtProfilerACe&>(*gService).ControlForm();
  double held = 0, peak = 0;
  Integer shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    form->LoadProfile(empty);
    ::malloc_trim(0);
    const size_t heapBefore = HeapInUse();
    const size_t residentBefore = ResidentBytes("VmRSS:");
    ResetResidentPeak();
    state.ResumeTiming();
    form->LoadProfile(file);
    state.PauseTiming();
    held = double(HeapInUse() - heapBefore);
    peak = double(ResidentBytes("VmHWM:") - residentBefore);
    shown = form->Frame(ogbAreaClassMethod)->lvMethodStatistics->Items()->Count();
    state.ResumeTiming();
  }
  form->LoadProfile(empty);
  if (shown != made.Entries) state.SkipWithError("the window lost entries");
  state.SetItemsProcessed(state.iterations() * entries);
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["held/file"] = held / fileBytes;
  state.counters["peak/file"] = peak / fileBytes;
  state.counters["ns/entry"] = benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenProfileFile)
    ->ArgNames({"entries", "threads"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1, 1'000, 100'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ZtInitializeUnits();
  vcl::UseHeadlessBackend();
  // The viewer's area helpers look classes up in a host's repository.
  auto host = std::make_unique<host::THost>(host::THostOptions{}, ZtTopContext().get());
  SetUp();
  ZtRegisterProfilerAreas(gService.get());
  plavex_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(3.0);
  for (const auto& [size, file] : gProfileFiles) std::filesystem::remove(file.Name);
  TearDown();
  host.reset();
  ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}
