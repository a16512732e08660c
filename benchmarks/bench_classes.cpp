// A tree of components created and freed: every component is named (the
// name checked against its owner's other components) and owned by the one
// ten places up in creation order, so each owner holds up to ten; freeing
// the root frees the whole tree, the owned components last first. A second
// run also links every component with one of a set of outside watchers (one
// per hundred components) by free notification, as data links do, so that
// each destruction tells its watcher. Sizes 10 000 to 300 000 components; the cost per component
// should not grow with the size (the reported complexity is N).
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMain.h"
#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlConvert.h"
#include "zt/zrl/uUnitList.h"

namespace {

using vcl::TComponent;

constexpr int kFanOut = 10;

// Builds the tree; returns its root.
TComponent* BuildTree(int64_t count, const std::vector<TComponent*>* watchers) {
  std::vector<TComponent*> nodes;
  nodes.reserve(size_t(count));
  auto* root = new TComponent;
  nodes.push_back(root);
  for (int64_t i = 1; i < count; ++i) {
    auto* c = new TComponent(nodes[size_t((i - 1) / kFanOut)]);
    c->SetName(u"C" + rtl::IntToStr(rtl::Integer(i % kFanOut)));
    if (watchers) c->FreeNotification((*watchers)[size_t(i) % watchers->size()]);
    nodes.push_back(c);
  }
  return root;
}

void Run(benchmark::State& state, bool watched) {
  const int64_t count = state.range(0);
  std::vector<TComponent*> watchers;
  // A hundred components per watcher.
  if (watched)
    for (int64_t i = 0; i < count / 100; ++i) watchers.push_back(new TComponent);
  for (auto _ : state) {
    TComponent* root = BuildTree(count, watched ? &watchers : nullptr);
    rtl::FreeObject(root);
  }
  for (TComponent* w : watchers) rtl::FreeObject(w);
  state.SetComplexityN(count);
  state.counters["ns/component"] =
      benchmark::Counter(double(count) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ComponentTree(benchmark::State& state) { Run(state, false); }
void BM_ComponentTreeWatched(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_ComponentTree)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ComponentTreeWatched)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
