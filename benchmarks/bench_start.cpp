// The module's cold start as a host that loads it for one call pays it:
// dlopen + GetWhoIsWho + dlclose of Plavex.hbd in a fresh process each
// round (a C program, bench_start_round, so that none of the module's
// libraries - the C++ run time included - is in the process yet), next to
// the same for an empty shared object, ROUNDS rounds each, interleaved.
// Printed: the median and best time of each, the median processor time
// the round's process spent (which a busy machine does not stretch, unlike
// the time on the clock), and the shared libraries the module brings
// into the process while it is loaded (its start must not map the ICU, XML,
// cryptographic, archive or graphics libraries, which are loaded on first
// use). The start applies the own style from "Styles/" beside the module;
// without those files the attach ends early, which the report says, since
// such a start is no measure of a real one.
//
//   bench_start [--module PATH] [--empty PATH] [--rounds N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#ifndef PLAVEX_MODULE_PATH
#define PLAVEX_MODULE_PATH "Plavex.hbd"
#endif
#ifndef PLAVEX_START_ROUND_PATH
#define PLAVEX_START_ROUND_PATH "bench_start_round"
#endif
#ifndef PLAVEX_EMPTY_MODULE_PATH
#define PLAVEX_EMPTY_MODULE_PATH "libbench_empty_module.so"
#endif

namespace {

struct TRound {
  double Seconds;     // on the clock
  double CpuSeconds;  // the process's processor time
};

// Runs one round in a new process of the round program.
TRound Round(const std::string& round, const std::string& path, std::set<std::string>* objects) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(round.c_str(), round.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) {
    std::fprintf(stderr, "the round for %s failed\n", path.c_str());
    std::exit(1);
  }
  TRound r{};
  if (std::sscanf(out.c_str(), "%lf %lf", &r.Seconds, &r.CpuSeconds) != 2) {
    std::fprintf(stderr, "the round for %s printed no times\n", path.c_str());
    std::exit(1);
  }
  if (objects) {
    size_t at = out.find('\n');
    while (at != std::string::npos && at + 1 < out.size()) {
      const size_t end = out.find('\n', at + 1);
      objects->insert(out.substr(at + 1, end - at - 1));
      at = end;
    }
  }
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module = PLAVEX_MODULE_PATH, empty = PLAVEX_EMPTY_MODULE_PATH;
  int rounds = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--module" && i + 1 < argc)
      module = argv[++i];
    else if (a == "--empty" && i + 1 < argc)
      empty = argv[++i];
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: bench_start [--module PATH] [--empty PATH] [--rounds N]\n");
      return 2;
    }
  }
  const std::string round = PLAVEX_START_ROUND_PATH;
  std::vector<double> moduleTimes, emptyTimes, moduleCpu, emptyCpu;
  std::set<std::string> objects;
  for (int i = 0; i < rounds; ++i) {
    const TRound m = Round(round, module, &objects);
    const TRound e = Round(round, empty, nullptr);
    moduleTimes.push_back(m.Seconds);
    moduleCpu.push_back(m.CpuSeconds);
    emptyTimes.push_back(e.Seconds);
    emptyCpu.push_back(e.CpuSeconds);
  }
  std::printf("module start (dlopen + GetWhoIsWho + dlclose, fresh process):\n");
  std::printf("  Plavex.hbd:   median %6.2f ms, best %6.2f ms, processor median %6.2f ms (%d rounds)\n",
              Median(moduleTimes) * 1e3, *std::min_element(moduleTimes.begin(), moduleTimes.end()) * 1e3,
              Median(moduleCpu) * 1e3, rounds);
  std::printf("  empty object: median %6.2f ms, best %6.2f ms, processor median %6.2f ms\n",
              Median(emptyTimes) * 1e3, *std::min_element(emptyTimes.begin(), emptyTimes.end()) * 1e3,
              Median(emptyCpu) * 1e3);
  std::printf("  objects the module maps at its start:");
  for (const std::string& o : objects) std::printf(" %s", o.c_str());
  std::printf("\n");
  const size_t slash = module.find_last_of('/');
  const std::string styles = (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) +
                             "Styles/Kestrix.vsf";
  if (::access(styles.c_str(), R_OK) != 0)
    std::printf("  NOTE: no %s: the attach ends at the style, so this is not a full start\n", styles.c_str());
  return 0;
}
