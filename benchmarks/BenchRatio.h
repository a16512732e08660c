// A benchmark main that, after the usual report, prints the time ratio of
// each benchmark to its baseline: "BM_Foo_Ours/N" is set against
// "BM_Foo_Base/N" (any pair whose names differ only in Ours/Base).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace plavex_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  // The time of a benchmark that ran (its unit's), 0 when it did not.
  double Time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
  void PrintRatios(double limit) const {
    std::printf("\n%-40s %10s\n", "ours vs baseline", "ratio");
    bool allWithin = true;
    for (const auto& [name, t] : times_) {
      const auto pos = name.find("_Ours");
      if (pos == std::string::npos) continue;
      std::string base = name;
      base.replace(pos, 5, "_Base");
      auto it = times_.find(base);
      if (it == times_.end() || it->second <= 0) continue;
      const double ratio = t / it->second;
      allWithin = allWithin && ratio <= limit;
      std::printf("%-40s %9.2fx%s\n", name.c_str(), ratio, ratio <= limit ? "" : "  (over limit)");
    }
    std::printf("limit %.2fx: %s\n", limit, allWithin ? "all within" : "SOME OVER");
  }

 private:
  std::map<std::string, double> times_;
};

inline int RunWithRatios(int argc, char** argv, double limit) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(limit);
  benchmark::Shutdown();
  return 0;
}

}  // namespace plavex_bench
