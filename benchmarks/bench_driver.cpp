// The driver module's two main jobs, measured through its exports the way a
// host calls them (dlopen, then the exported functions only):
//  - the export of a payment order of 1k, 10k and 100k rows (three domestic
//    rows to one foreign row) into the bank's files;
//  - the import of a statement file of 1k, 10k, 100k and 1M lines, up to the
//    host holding the statement XML (ReceiveBankStatement and
//    GetReceivedData).
// Each case runs in a child process of its own, so that the peak memory
// (VmHWM) printed is that of the case. Printed per case: the time, rows per
// second, microseconds per row, the peak memory and, for the import, the
// size of the statement XML and the peak as a multiple of it. At the end the
// per-row cost of the largest size is set against the smallest one: cost
// should grow linearly (a ratio near 1).
//
//   bench_driver [--module PATH] [--max-rows N] [--keep DIR]
//
// The module defaults to the Plavex.hbd of the build. Files are made in a
// temporary folder that is removed afterwards.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchOrders.h"
#include "Plavex.h"

#ifndef PLAVEX_MODULE_PATH
#define PLAVEX_MODULE_PATH "Plavex.hbd"
#endif

namespace {

namespace fs = std::filesystem;

struct Exports {
  decltype(&::SendPaymentOrder) SendPaymentOrder;
  decltype(&::ReceiveBankStatement) ReceiveBankStatement;
  decltype(&::GetReceivedData) GetReceivedData;
  decltype(&::SetExtraProperty) SetExtraProperty;
  decltype(&::GetPropertiesSize) GetPropertiesSize;
};

Exports Load(const std::string& path) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), ::dlerror());
    std::exit(2);
  }
  auto sym = [h](const char* name) {
    void* p = ::dlsym(h, name);
    if (!p) {
      std::fprintf(stderr, "the module lacks %s\n", name);
      std::exit(2);
    }
    return p;
  };
  Exports e;
  e.SendPaymentOrder = reinterpret_cast<decltype(e.SendPaymentOrder)>(sym("SendPaymentOrder"));
  e.ReceiveBankStatement = reinterpret_cast<decltype(e.ReceiveBankStatement)>(sym("ReceiveBankStatement"));
  e.GetReceivedData = reinterpret_cast<decltype(e.GetReceivedData)>(sym("GetReceivedData"));
  e.SetExtraProperty = reinterpret_cast<decltype(e.SetExtraProperty)>(sym("SetExtraProperty"));
  e.GetPropertiesSize = reinterpret_cast<decltype(e.GetPropertiesSize)>(sym("GetPropertiesSize"));
  return e;
}

std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void SetExtra(const Exports& e, const char16_t* name, const std::string& value) {
  e.SetExtraProperty(name, U16(value).c_str());
}

// Peak resident memory of this process in bytes.
long long PeakBytes() {
  FILE* f = std::fopen("/proc/self/status", "r");
  long long kb = -1;
  if (f) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
    std::fclose(f);
  }
  if (kb < 0) {
    struct rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    kb = ru.ru_maxrss;
  }
  return kb * 1024;
}

void WriteFile(const fs::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
}

// --- inputs -----------------------------------------------------------------

// A statement file of `lines` lines in the bank's layout (ASCII, so the
// same in every code page), about 110 bytes a line.
std::string StatementCsv(long lines) {
  std::string s;
  s.reserve(size_t(lines) * 112);
  char buf[256];
  for (long i = 0; i < lines; ++i) {
    const int day = 1 + int(i % 28);
    std::snprintf(buf, sizeof buf,
                  "%02d.03.24,19-1234567899/0200,\"Platba faktury %ld\",%ld,0200,\"%s%ld,%02ld\","
                  "EUR,%010ld,0308,,%02d.03.24,\"Dodavatel %ld\"\r\n",
                  day, i, 2000000000L + i, i % 3 ? "-" : "", 1 + i % 9999, i % 100, i, day, i % 977);
    s += buf;
  }
  return s;
}

// --- cases ------------------------------------------------------------------

struct Result {
  double Seconds = 0;
  long long Peak = 0;
  long long XmlBytes = 0;
  int Ok = 0;
};

Result RunExport(const Exports& e, const fs::path& dir, int rows) {
  const std::string xml = benchorders::OrderXml(rows);
  const fs::path out = dir / ("export-" + std::to_string(rows));
  fs::create_directories(out);
  SetExtra(e, u"RunVisual", "N");
  SetExtra(e, u"ExportPath", out.string() + "/");
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t r = e.SendPaymentOrder(reinterpret_cast<const uint8_t*>(xml.data()), int32_t(xml.size()));
  const auto t1 = std::chrono::steady_clock::now();
  Result res;
  res.Seconds = std::chrono::duration<double>(t1 - t0).count();
  res.Ok = r == 1;
  res.Peak = PeakBytes();
  return res;
}

Result RunImport(const Exports& e, const fs::path& dir, long lines) {
  const fs::path file = dir / ("statement-" + std::to_string(lines) + ".csv");
  SetExtra(e, u"RunVisual", "N");
  SetExtra(e, u"ImportFile", file.string());
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t size = e.ReceiveBankStatement();
  Result res;
  if (size > 1) {
    // Filled by the module only, as a host's buffer is.
    void* map = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uint8_t* buf = map == MAP_FAILED ? nullptr : static_cast<uint8_t*>(map);
#ifdef MADV_HUGEPAGE
    if (buf) ::madvise(buf, size_t(size), MADV_HUGEPAGE);
#endif
    const int32_t got = buf ? e.GetReceivedData(buf, size) : 0;
    res.Ok = got == size;
    res.XmlBytes = size;
    const auto t1 = std::chrono::steady_clock::now();
    res.Seconds = std::chrono::duration<double>(t1 - t0).count();
    res.Peak = PeakBytes();
    if (buf) ::munmap(buf, size_t(size));
  }
  return res;
}

struct Row {
  std::string Job;
  long Rows;
  Result R;
};

// Runs one case in a child process; the child writes its result into a
// pipe.
Result InChild(const std::string& module, const fs::path& dir, bool isExport, long rows) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const Exports e = Load(module);
    const Result r = isExport ? RunExport(e, dir, int(rows)) : RunImport(e, dir, rows);
    (void)!::write(fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(fds[1]);
  Result r;
  r.Ok = -1;
  if (::read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r.Ok = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module = PLAVEX_MODULE_PATH;
  long maxRows = 1000000;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--module" && i + 1 < argc)
      module = argv[++i];
    else if (a == "--max-rows" && i + 1 < argc)
      maxRows = std::atol(argv[++i]);
    else if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else {
      std::fprintf(stderr, "usage: bench_driver [--module PATH] [--max-rows N] [--keep DIR]\n");
      return 2;
    }
  }
  const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("plavex-bench-" + std::to_string(::getpid()))
                                    : fs::path(keep);
  fs::create_directories(dir);

  // The statement files are made before any case runs, so that no case
  // counts their making in its peak memory.
  for (long n : {1000L, 10000L, 100000L, 1000000L}) {
    const fs::path file = dir / ("statement-" + std::to_string(n) + ".csv");
    if (n <= maxRows && !fs::exists(file)) WriteFile(file, StatementCsv(n));
  }

  std::vector<Row> rows;
  for (long n : {1000L, 10000L, 100000L})
    if (n <= maxRows) rows.push_back({"export", n, InChild(module, dir, true, n)});
  for (long n : {1000L, 10000L, 100000L, 1000000L})
    if (n <= maxRows) rows.push_back({"import", n, InChild(module, dir, false, n)});

  std::printf("%-7s %9s %4s %10s %12s %9s %11s %11s %8s\n", "job", "rows", "ok", "seconds", "rows/s",
              "us/row", "peak MB", "XML MB", "peak/XML");
  for (const Row& r : rows) {
    const double perRow = r.R.Seconds * 1e6 / double(r.Rows);
    std::printf("%-7s %9ld %4s %10.3f %12.0f %9.2f %11.1f", r.Job.c_str(), r.Rows,
                r.R.Ok == 1 ? "yes" : "NO", r.R.Seconds, r.R.Seconds > 0 ? r.Rows / r.R.Seconds : 0,
                perRow, r.R.Peak / 1e6);
    if (r.R.XmlBytes > 0)
      std::printf(" %11.1f %8.2f", r.R.XmlBytes / 1e6, double(r.R.Peak) / double(r.R.XmlBytes));
    std::printf("\n");
  }
  // Linearity: per-row cost of the largest size against the smallest.
  for (const char* job : {"export", "import"}) {
    const Row* small = nullptr;
    const Row* large = nullptr;
    for (const Row& r : rows) {
      if (r.Job != job || r.R.Ok != 1) continue;
      if (!small) small = &r;
      large = &r;
    }
    if (small && large && small != large && small->R.Seconds > 0)
      std::printf("%s: cost per row at %ld rows / at %ld rows = %.2f\n", job, large->Rows, small->Rows,
                  (large->R.Seconds / double(large->Rows)) / (small->R.Seconds / double(small->Rows)));
  }
  if (keep.empty()) fs::remove_all(dir);
  return 0;
}
