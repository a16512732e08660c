// The module's start as a host pays it: dlopen + GetWhoIsWho + dlclose of
// Plavex.hbd next to the same for an empty shared object, ROUNDS rounds
// each, measured by a C program, bench_start_round, so that none of the
// module's libraries - the C++ run time included - is in the process at
// first:
// - cold, in a fresh process each round, interleaved (a host that loads the
//   module for one call);
// - in one process, ROUNDS rounds in a row (a host that loads and unloads
//   it again and again; the libraries that stay loaded are paid once).
// Printed: the median and best time of each, the median processor time
// the round's process spent (which a busy machine does not stretch, unlike
// the time on the clock), the ratio of the module's median to the empty
// object's, and the shared libraries the module brings into the process
// while it is loaded (its start must not map the ICU, XML, cryptographic,
// archive or graphics libraries, which are loaded on first use). The start
// applies the own style from "Styles/" beside the module; without those
// files the attach ends early, which the report says, since such a start
// is no measure of a real one.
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

// Runs `count` rounds in one new process of the round program.
std::vector<TRound> Rounds(const std::string& round, const std::string& path, int count,
                           std::set<std::string>* objects) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const std::string rounds = std::to_string(count);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(round.c_str(), round.c_str(), path.c_str(), rounds.c_str(), static_cast<char*>(nullptr));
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
  // `count` lines of times, then the objects, one a line.
  std::vector<TRound> times;
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    TRound r{};
    const size_t end = out.find('\n', at);
    if (end == std::string::npos ||
        std::sscanf(out.substr(at, end - at).c_str(), "%lf %lf", &r.Seconds, &r.CpuSeconds) != 2) {
      std::fprintf(stderr, "the round for %s printed no times\n", path.c_str());
      std::exit(1);
    }
    times.push_back(r);
    at = end + 1;
  }
  while (objects && at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (end > at) objects->insert(out.substr(at, end - at));
    at = end + 1;
  }
  return times;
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
    const TRound m = Rounds(round, module, 1, &objects)[0];
    const TRound e = Rounds(round, empty, 1, nullptr)[0];
    moduleTimes.push_back(m.Seconds);
    moduleCpu.push_back(m.CpuSeconds);
    emptyTimes.push_back(e.Seconds);
    emptyCpu.push_back(e.CpuSeconds);
  }
  auto report = [](const char* name, const std::vector<double>& times, const std::vector<double>& cpu) {
    std::printf("  %-13s median %6.2f ms, best %6.2f ms, processor median %6.2f ms (%zu rounds)\n", name,
                Median(times) * 1e3, *std::min_element(times.begin(), times.end()) * 1e3, Median(cpu) * 1e3,
                times.size());
  };
  std::printf("module start (dlopen + GetWhoIsWho + dlclose, fresh process):\n");
  report("Plavex.hbd:", moduleTimes, moduleCpu);
  report("empty object:", emptyTimes, emptyCpu);
  std::printf("  ratio:        %.1fx the empty object\n", Median(moduleTimes) / Median(emptyTimes));

  // The same, every round in one process.
  auto split = [](const std::vector<TRound>& rs, std::vector<double>& times, std::vector<double>& cpu) {
    times.clear();
    cpu.clear();
    for (const TRound& r : rs) {
      times.push_back(r.Seconds);
      cpu.push_back(r.CpuSeconds);
    }
  };
  split(Rounds(round, module, rounds, nullptr), moduleTimes, moduleCpu);
  split(Rounds(round, empty, rounds, nullptr), emptyTimes, emptyCpu);
  std::printf("module attach+detach (dlopen + GetWhoIsWho + dlclose, one process):\n");
  report("Plavex.hbd:", moduleTimes, moduleCpu);
  report("empty object:", emptyTimes, emptyCpu);
  std::printf("  ratio:        %.1fx the empty object\n", Median(moduleTimes) / Median(emptyTimes));
  std::printf("objects the module maps at its start:");
  for (const std::string& o : objects) std::printf(" %s", o.c_str());
  std::printf("\n");
  const size_t slash = module.find_last_of('/');
  const std::string styles = (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) +
                             "Styles/Kestrix.vsf";
  if (::access(styles.c_str(), R_OK) != 0)
    std::printf("  NOTE: no %s: the attach ends at the style, so this is not a full start\n", styles.c_str());
  return 0;
}
