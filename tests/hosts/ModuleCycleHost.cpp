// A host of the module that does not itself use ICU (nor link the
// framework): loads and unloads Plavex.hbd over and over, asking it for its
// name each time, and reports on one line what stays behind:
//   unloaded=<1 when every dlclose really unloaded the module>
//   icu=<1 when an ICU library is still loaded at the end>
//   fds=<before>,<after> threads=<before>,<after> heap=<before>,<after>
// "before" is measured after a few warm-up cycles, "after" at the end.
//   plavex_module_cycle_host MODULE CYCLES
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int CountEntries(const char* folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder)) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

int IcuLoaded(dl_phdr_info* info, size_t, void* data) {
  if (info->dlpi_name && std::strstr(info->dlpi_name, "libicu")) *static_cast<int*>(data) = 1;
  return 0;
}

// One load, one call, one unload; false when the module stays loaded.
bool Cycle(const char* module) {
  void* handle = ::dlopen(module, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
    std::exit(2);
  }
  using TGetDriverName = int32_t (*)(char16_t*, int32_t);
  if (auto name = reinterpret_cast<TGetDriverName>(::dlsym(handle, "GetDriverName"))) {
    char16_t buffer[256];
    name(buffer, sizeof buffer);
  }
  ::dlclose(handle);
  return ::dlopen(module, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD) == nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODULE CYCLES\n", argv[0]);
    return 2;
  }
  const char* module = argv[1];
  const int cycles = std::atoi(argv[2]);
  constexpr int kWarmUp = 5;
  bool unloaded = true;
  for (int i = 0; i < kWarmUp && i < cycles; ++i) unloaded = Cycle(module) && unloaded;
  const int fds0 = CountEntries("/proc/self/fd");
  const int threads0 = CountEntries("/proc/self/task");
  const size_t heap0 = ::mallinfo2().uordblks;
  for (int i = kWarmUp; i < cycles; ++i) unloaded = Cycle(module) && unloaded;
  const int fds1 = CountEntries("/proc/self/fd");
  const int threads1 = CountEntries("/proc/self/task");
  const size_t heap1 = ::mallinfo2().uordblks;
  int icu = 0;
  ::dl_iterate_phdr(IcuLoaded, &icu);
  std::printf("unloaded=%d icu=%d fds=%d,%d threads=%d,%d heap=%zu,%zu\n", unloaded ? 1 : 0, icu, fds0,
              fds1, threads0, threads1, heap0, heap1);
  return 0;
}
