// Painting a virtual report list view of 1,000 to 1,000,000 rows on the
// headless back-end with pixels: the view asks OnData only for the rows in
// view, so the cost of a paint does not grow with the row count. The
// counter "asked" is the number of rows fetched per paint.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclListView.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace vcl;

class TRows : public rtl::TObject {
 public:
  Int64 Asked = 0;
  void Data(TObject*, TListItem* item) {
    ++Asked;
    item->SetCaption(rtl::Format(u"TZtObject.Method%d", {item->Index()}));
    item->SubItems()->Add(rtl::Format(u"%d,%.3d", {item->Index() % 97, item->Index() % 1000}));
    item->SubItems()->Add(rtl::Format(u"%d", {item->Index()}));
  }
};

void Paint(benchmark::State& state, bool scrolled) {
  UseHeadlessBackend(DefaultHeadlessScreen(), true);
  TRows rows;
  auto* form = new TForm;
  form->SetBounds(0, 0, 640, 480);
  auto* view = new TListView(form);
  view->SetParent(form);
  view->SetAlign(alClient);
  view->SetViewStyle(vsReport);
  view->SetRowSelect(true);
  for (const char16_t* caption : {u"method", u"w/children", u"calls"}) {
    TListColumn* c = view->Columns()->Add();
    c->SetCaption(caption);
    c->SetWidth(caption[0] == u'm' ? 300 : 100);
  }
  view->SetOwnerData(true);
  view->OnData = rtl::MethodOf<&TRows::Data>(&rows);
  const auto count = Integer(state.range(0));
  view->Items()->SetCount(count);
  form->Show();
  Application->ProcessMessages();
  if (scrolled) view->SetTopIndex(count / 2);
  rows.Asked = 0;
  for (auto _ : state) {
    view->Invalidate();
    view->Update();
  }
  state.SetComplexityN(count);
  state.counters["asked"] = benchmark::Counter(double(rows.Asked) / double(state.iterations()));
  rtl::FreeObject(form);
  Application->ProcessMessages();
}

void BM_PaintVirtualListView(benchmark::State& state) { Paint(state, false); }
void BM_PaintVirtualListViewScrolled(benchmark::State& state) { Paint(state, true); }

BENCHMARK(BM_PaintVirtualListView)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1);
BENCHMARK(BM_PaintVirtualListViewScrolled)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
