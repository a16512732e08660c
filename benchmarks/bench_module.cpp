// The cost of loading the module until it is usable (dlopen runs the whole
// attach: units, project log, application object, contexts, extensions) and
// of unloading it (the detach). The attach must stay well under 20 ms.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

std::string ModulePath() {
  const char* env = std::getenv("PLAVEX_MODULE");
  return env ? env : PLAVEX_MODULE_PATH;
}

void BM_ModuleAttach(benchmark::State& state) {
  const std::string path = ModulePath();
  for (auto _ : state) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      state.SkipWithError(::dlerror());
      return;
    }
    auto bankInfo = reinterpret_cast<int (*)()>(::dlsym(module, "GetBankInfo"));
    if (bankInfo) benchmark::DoNotOptimize(bankInfo());
    state.PauseTiming();
    ::dlclose(module);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModuleAttach)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ModuleDetach(benchmark::State& state) {
  const std::string path = ModulePath();
  for (auto _ : state) {
    state.PauseTiming();
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      state.SkipWithError(::dlerror());
      return;
    }
    state.ResumeTiming();
    ::dlclose(module);
  }
}
BENCHMARK(BM_ModuleDetach)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
