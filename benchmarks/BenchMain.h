// The main of a benchmark program whose benchmarks need the framework's
// units started: the units start before the first benchmark and end after
// the last.
#pragma once

#include <benchmark/benchmark.h>

#include "zt/zrl/uUnitList.h"

namespace plavex_bench {

inline int RunWithUnits(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zt::ZtInitializeUnits();
  benchmark::RunSpecifiedBenchmarks();
  zt::ZtFinalizeUnits();
  benchmark::Shutdown();
  return 0;
}

}  // namespace plavex_bench
