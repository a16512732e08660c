// The cost of loading the module until it is usable (dlopen runs the whole
// attach: units, project log, application object, contexts, extensions) and
// of unloading it (the detach). The attach must stay well under 20 ms.
//
// BM_ModuleAttachCold pays for loading the libraries the module needs (ICU
// with its data, libxml2, OpenSSL's libcrypto, libzip) every time, because
// the unload takes them with it; BM_ModuleAttach keeps them loaded, as they
// stay in a host after the module's first load or when the host uses them
// itself.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

std::string ModulePath() {
  const char* env = std::getenv("PLAVEX_MODULE");
  return env ? env : PLAVEX_MODULE_PATH;
}

void Attach(benchmark::State& state) {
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
void BM_ModuleAttachCold(benchmark::State& state) { Attach(state); }
BENCHMARK(BM_ModuleAttachCold)->Unit(benchmark::kMillisecond)->Iterations(30);

// Loads the module once and takes a reference on every library loaded
// after it (its dependencies), so they stay when it is unloaded.
void KeepDependencies() {
  void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return;
  link_map* map = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map)
    for (link_map* m = map->l_next; m; m = m->l_next)
      if (m->l_name && m->l_name[0]) ::dlopen(m->l_name, RTLD_NOW | RTLD_NOLOAD);
  ::dlclose(module);
}

void BM_ModuleAttach(benchmark::State& state) {
  KeepDependencies();
  Attach(state);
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
