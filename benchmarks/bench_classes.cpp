// A tree of components created and freed: every component is named (the
// name checked against its owner's other components) and owned by the one
// ten places up in creation order, so each owner holds up to ten; freeing
// the root frees the whole tree, the owned components last first. A second
// run also links every component with one of a set of outside watchers (one
// per hundred components) by free notification, as data links do, so that
// each destruction tells its watcher. Sizes 10 000 to 300 000 components; the cost per component
// should not grow with the size (the reported complexity is N).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

#include "BenchMain.h"
#include "platform/classes/ClassesComponent.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/rtl/RtlClasses.h"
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

// A component stream of N components under one owner (a root that
// streams every component it owns), written once and read back through the
// filer, then freed: per component, at 1,000 and 1,000,000 components.
// Reading names every component (checked against its siblings), so the
// cost per component shows whether finding a name grows with the owner.
// The heap the read components hold is reported per component and per
// byte of the stream.
class TBenchItem : public TComponent {
  VCL_CLASS(TBenchItem, TComponent)
  explicit TBenchItem(TComponent* owner = nullptr) : TComponent(owner) {}
};

class TBenchRoot : public TComponent {
  VCL_CLASS(TBenchRoot, TComponent)
  explicit TBenchRoot(TComponent* owner = nullptr) : TComponent(owner) {}
  ~TBenchRoot() override { DestroyComponents(); }
  void GetChildren(const vcl::TGetChildProc& proc, TComponent* root) override {
    for (rtl::Integer i = 0; i < ComponentCount(); ++i)
      if (Components(i)->Owner() == root) proc(Components(i));
  }
};

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_ComponentStreamRead(benchmark::State& state) {
  static const bool registered = [] {
    vcl::RegisterClasses({TBenchItem::StaticClass(), TBenchRoot::StaticClass()});
    return true;
  }();
  (void)registered;
  const int64_t count = state.range(0);
  rtl::TMemoryStream stream;
  {
    TBenchRoot root;
    root.SetName(u"Root");
    for (int64_t i = 0; i < count; ++i) {
      auto* item = new TBenchItem(&root);
      item->SetName(u"Label" + rtl::IntToStr(rtl::Integer(i)));
      item->SetTag(i);
    }
    vcl::WriteComponentToStream(&stream, &root);
  }
  size_t heap = 0;
  for (auto _ : state) {
    stream.SetPosition(0);
    const size_t before = HeapInUse();
    TComponent* copy = vcl::ReadComponentFromStream(&stream, nullptr);
    if (heap == 0) heap = HeapInUse() - before;
    rtl::FreeObject(copy);
  }
  state.counters["per_item"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_item"] = double(heap) / double(count);
  state.counters["heap_per_byte"] = double(heap) / double(stream.Size());
}
BENCHMARK(BM_ComponentStreamRead)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
