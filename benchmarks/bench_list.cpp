// The framework list against std::vector: append, sort and binary search of
// 32-bit integers at 1k to 1M elements, through the list's interface.
#include <algorithm>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace {

using namespace zt;

std::vector<Integer> RandomValues(size_t n) {
  // The fixed seed gives both sides of a pair, and every run, the same numbers in the same order.
  std::mt19937 rng(42);
  std::vector<Integer> v(n);
  // Draws of 2^31 and above wrap to negative values, so the data covers both signs; duplicates may
  // occur.
  for (auto& x : v) x = Integer(rng());
  return v;
}

void BM_Add_Ours(benchmark::State& state) {
  const auto n = Integer(state.range(0));
  for (auto _ : state) {
    // A new list per round, so its creation, growth from empty and release are all timed, as for
    // the vector below.
    auto l = CFxCollectionsFactory<Integer>::NewList();
    for (Integer i = 0; i < n; ++i) l->Add(i);
    benchmark::DoNotOptimize(l->GetCount());
  }
}
void BM_Add_Base(benchmark::State& state) {
  const auto n = Integer(state.range(0));
  for (auto _ : state) {
    std::vector<Integer> v;
    for (Integer i = 0; i < n; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.size());
  }
}

void BM_Sort_Ours(benchmark::State& state) {
  const auto values = RandomValues(size_t(state.range(0)));
  auto l = CFxCollectionsFactory<Integer>::NewList();
  for (auto _ : state) {
    // Refilling is kept off the clock. Without it, each round after the first would sort data
    // already in order.
    state.PauseTiming();
    l->Clear();
    l->AddRange(values);
    state.ResumeTiming();
    l->Sort();
  }
}
void BM_Sort_Base(benchmark::State& state) {
  const auto values = RandomValues(size_t(state.range(0)));
  std::vector<Integer> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = values;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
  }
}

void BM_BinarySearch_Ours(benchmark::State& state) {
  auto values = RandomValues(size_t(state.range(0)));
  auto l = CFxCollectionsFactory<Integer>::NewList();
  l->AddRange(values);
  // The search needs sorted data; `values` keeps its random order, so successive lookups jump
  // about and each one finds its key.
  l->Sort();
  size_t k = 0;
  for (auto _ : state) {
    Integer index;
    // `k` wraps round the keys: with 1,000 of them, step 1,000 looks up `values[0]` again.
    benchmark::DoNotOptimize(l->BinarySearch(values[k++ % values.size()], index));
  }
}
void BM_BinarySearch_Base(benchmark::State& state) {
  auto values = RandomValues(size_t(state.range(0)));
  std::vector<Integer> v = values;
  std::sort(v.begin(), v.end());
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lower_bound(v.begin(), v.end(), values[k++ % values.size()]));
  }
}

// Runs 1,000, 10,000, 100,000 and 1,000,000 elements; a pair needs the same sizes to be compared.
#define SIZES RangeMultiplier(10)->Range(1000, 1000000)
BENCHMARK(BM_Add_Ours)->SIZES;
BENCHMARK(BM_Add_Base)->SIZES;
BENCHMARK(BM_Sort_Ours)->SIZES;
BENCHMARK(BM_Sort_Base)->SIZES;
BENCHMARK(BM_BinarySearch_Ours)->SIZES;
BENCHMARK(BM_BinarySearch_Base)->SIZES;

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithRatios(argc, argv, 1.5); }
