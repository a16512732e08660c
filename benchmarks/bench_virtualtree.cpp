// Painting the virtual string tree of 1,000 to 1,000,000 top-level nodes on
// the headless back-end with pixels: the tree asks for the nodes and texts
// of the rows in view only and finds the first of them by counting, so the
// cost of a paint does not grow with the node count, at the top, in the
// middle and with expanded nodes above the rows in view. The counter
// "asked" is the number of texts asked for per paint.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclVirtualTrees.h"

namespace {

using namespace vcl;

class TBenchTreeOwner : public rtl::TObject {
 public:
  Int64 Asked = 0;
  void InitNode(TBaseVirtualTree*, PVirtualNode, PVirtualNode node, TVirtualNodeInitStates& states) {
    if (node->Index % 10 == 0) states.Include(ivsHasChildren);
  }
  void InitChildren(TBaseVirtualTree*, PVirtualNode, Cardinal& count) { count = 5; }
  void GetText(TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVSTTextType, String& text) {
    ++Asked;
    text = column <= 0 ? rtl::Format(u"TZtObject.Method%d", {Integer(node->Index)})
                       : rtl::Format(u"%d", {Integer(node->Index) % 997});
  }
};

enum class TBenchPlace { Top, Middle, MiddleExpanded };

void Paint(benchmark::State& state, TBenchPlace place) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TBenchTreeOwner owner;
  auto* form = new TForm;
  form->SetBounds(0, 0, 640, 480);
  auto* tree = new TVirtualStringTree(form);
  tree->SetParent(form);
  tree->SetAlign(alClient);
  for (const char16_t* caption : {u"method", u"calls"}) {
    TVirtualTreeColumn* c = tree->Header()->Columns()->Add();
    c->SetText(caption);
    c->SetWidth(caption[0] == u'm' ? 400 : 120);
  }
  tree->Header()->SetOptions({hoVisible, hoColumnResize});
  tree->OnInitNode = rtl::MethodOf<&TBenchTreeOwner::InitNode>(&owner);
  tree->OnInitChildren = rtl::MethodOf<&TBenchTreeOwner::InitChildren>(&owner);
  tree->OnGetText = rtl::MethodOf<&TBenchTreeOwner::GetText>(&owner);
  const auto count = Cardinal(state.range(0));
  tree->SetRootNodeCount(count);
  form->Show();
  Application->ProcessMessages();
  if (place != TBenchPlace::Top) {
    if (place == TBenchPlace::MiddleExpanded) {
      // Every tenth node above the middle is expanded.
      tree->BeginUpdate();
      PVirtualNode n = tree->GetFirst();
      for (Cardinal i = 0; n && i < count / 2; ++i, n = n->NextSibling())
        if (i % 10 == 0) tree->SetExpanded(n, true);
      tree->EndUpdate();
    }
    tree->SetTopRow(Integer(tree->VisibleCount() / 2));
  }
  tree->Invalidate();
  tree->Update();
  owner.Asked = 0;
  for (auto _ : state) {
    tree->Invalidate();
    tree->Update();
  }
  state.SetComplexityN(Int64(count));
  state.counters["asked"] = benchmark::Counter(double(owner.Asked) / double(state.iterations()));
  rtl::FreeObject(form);
  Application->ProcessMessages();
}

void BM_PaintVirtualTree(benchmark::State& state) { Paint(state, TBenchPlace::Top); }
void BM_PaintVirtualTreeMiddle(benchmark::State& state) { Paint(state, TBenchPlace::Middle); }
void BM_PaintVirtualTreeMiddleExpanded(benchmark::State& state) { Paint(state, TBenchPlace::MiddleExpanded); }

BENCHMARK(BM_PaintVirtualTree)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1);
BENCHMARK(BM_PaintVirtualTreeMiddle)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1);
BENCHMARK(BM_PaintVirtualTreeMiddleExpanded)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
