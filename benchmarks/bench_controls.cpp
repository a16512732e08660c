// The controls at 1,000 and at 1,000,000 items (100,000 where a million
// does not fit), headless with pixels: what a person does, per operation
// through the message pump (a click that places the caret, a typed
// character, a key that moves the selection or a page, a repaint), and what
// a program does, per item (filling, then freeing). The cost of an
// operation, and of an item, should be the same at both sizes;
// scripts/bench-ratios.sh sets the two sizes side by side.
//
// Counters: "per_op" (seconds per operation) or "per_item" (seconds per
// item), and "bytes_per_item" (the heap the filled control holds, per item).
//
//   Edit          the text of N characters: a click, a typed character
//                 (and its Backspace), a repaint
//   Memo          N lines: filling through Lines (inside an update), Page
//                 Down, a click
//   ListBox       N items: filling, Down, Page Down, a repaint
//   ComboBox      N items: filling, Down in the closed list
//   TreeView      N siblings, or N nodes three to a parent all expanded:
//                 filling (as the profiler fills its threads, without
//                 BeginUpdate), Down, Page Down, a repaint
//   Menu          N items of a popup menu (50,000: a process has at most
//                 65,535 menu commands): filling, a key pressed in the
//                 control it belongs to
//   PageControl   N tabs (100,000): filling, Ctrl+Tab, a repaint
//   TextLayout    a line of N characters: words broken into a narrow
//                 rectangle, and one word cut with an ellipsis
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "BenchMain.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/graphics/GfxTextLayout.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTreeView.h"

namespace {

using namespace vcl;

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void PerOp(benchmark::State& state) {
  state.counters["per_op"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PerItem(benchmark::State& state, Int64 items, size_t heap) {
  state.counters["per_item"] = benchmark::Counter(double(items) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_item"] = double(heap) / double(items);
}

// A shown form for one control, freed at the end.
struct TShownForm {
  TForm* Form;
  TShownForm() {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    Form = new TForm;
    Form->SetBounds(0, 0, 640, 480);
  }
  ~TShownForm() {
    rtl::FreeObject(Form);
    Application->ProcessMessages();
  }
  template <class C>
  C* Add() {
    auto* c = new C(Form);
    c->SetParent(Form);
    c->SetAlign(alClient);
    return c;
  }
  void Show(TWinControl* focus) {
    Form->Show();
    focus->SetFocus();
    Application->ProcessMessages();
  }
};

void Key(Word key, TShiftState shift = {}) {
  TypeKey(key, shift);
  Application->ProcessMessages();
}

String Line(Int64 i) { return u"Položka číslo " + rtl::IntToStr(Integer(i)); }

// ---------------------------------------------------------------------------
// Edit

void EditWith(benchmark::State& state, int what) {
  TShownForm f;
  auto* edit = f.Add<TEdit>();
  edit->SetAlign(alTop);
  const Int64 n = state.range(0);
  String text;
  text.reserve(size_t(n));
  while (Int64(text.size()) < n) text += u"Slovo a ďalšie slovo. ";
  text.resize(size_t(n));
  edit->SetText(text);
  f.Show(edit);
  const TPoint at = edit->ClientToScreen(TPoint(0, edit->ClientHeight() / 2));
  Integer step = 0;
  for (auto _ : state) {
    switch (what) {
      case 0:
        MouseClick(TPoint(at.X + 10 + (step++ % 50) * 7, at.Y));
        Application->ProcessMessages();
        break;
      case 1:
        TypeText(u"x");
        Key(VK_BACK);
        break;
      default:
        edit->Invalidate();
        edit->Update();
    }
  }
  PerOp(state);
}

void BM_EditClick(benchmark::State& state) { EditWith(state, 0); }
void BM_EditTypedCharacter(benchmark::State& state) { EditWith(state, 1); }
void BM_EditRepaint(benchmark::State& state) { EditWith(state, 2); }
BENCHMARK(BM_EditClick)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_EditTypedCharacter)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_EditRepaint)->Arg(1000)->Arg(1000000);

// ---------------------------------------------------------------------------
// Memo

void MemoFillWith(benchmark::State& state, bool update) {
  const Int64 n = state.range(0);
  size_t heap = 0;
  for (auto _ : state) {
    TShownForm f;
    auto* memo = f.Add<TMemo>();
    const size_t before = HeapInUse();
    rtl::TStrings* lines = memo->Lines();
    if (update) lines->BeginUpdate();
    for (Int64 i = 0; i < n; ++i) lines->Add(Line(i));
    if (update) lines->EndUpdate();
    if (heap == 0) heap = HeapInUse() - before;
  }
  PerItem(state, n, heap);
}

// Lines added inside BeginUpdate/EndUpdate, and one at a time without.
void BM_MemoFill(benchmark::State& state) { MemoFillWith(state, true); }
void BM_MemoAddLines(benchmark::State& state) { MemoFillWith(state, false); }
BENCHMARK(BM_MemoFill)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoAddLines)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void MemoWith(benchmark::State& state, int what) {
  TShownForm f;
  auto* memo = f.Add<TMemo>();
  memo->SetScrollBars(TScrollStyle::ssVertical);
  const Int64 n = state.range(0);
  String text;
  for (Int64 i = 0; i < n; ++i) text += Line(i) + u"\r\n";
  memo->SetText(text);
  f.Show(memo);
  const TPoint at = memo->ClientToScreen(TPoint(20, 20));
  Integer step = 0;
  for (auto _ : state) {
    if (what == 0) {
      Key(step++ % 20 < 10 ? VK_NEXT : VK_PRIOR);
    } else {
      MouseClick(TPoint(at.X + (step++ % 20) * 5, at.Y));
      Application->ProcessMessages();
    }
  }
  PerOp(state);
}

void BM_MemoPageDown(benchmark::State& state) { MemoWith(state, 0); }
void BM_MemoClick(benchmark::State& state) { MemoWith(state, 1); }
BENCHMARK(BM_MemoPageDown)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_MemoClick)->Arg(1000)->Arg(1000000);

// ---------------------------------------------------------------------------
// List box and combo box

void BM_ListBoxFill(benchmark::State& state) {
  const Int64 n = state.range(0);
  size_t heap = 0;
  for (auto _ : state) {
    TShownForm f;
    auto* list = f.Add<TListBox>();
    const size_t before = HeapInUse();
    for (Int64 i = 0; i < n; ++i) list->Items()->Add(Line(i));
    if (heap == 0) heap = HeapInUse() - before;
  }
  PerItem(state, n, heap);
}
BENCHMARK(BM_ListBoxFill)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Down (0) or Page Down (1) pressed in `control`, there and back and never
// as far as an end (where a key does nothing), or (2) the control repainted.
void WalkThereAndBack(benchmark::State& state, TWinControl* control, int what) {
  Integer step = 0;
  for (auto _ : state) {
    const Integer run = what == 1 ? 10 : 100;
    const bool back = step++ % (2 * run) >= run;
    if (what == 0) Key(back ? VK_UP : VK_DOWN);
    else if (what == 1) Key(back ? VK_PRIOR : VK_NEXT);
    else {
      control->Invalidate();
      control->Update();
    }
  }
  PerOp(state);
}

void ListBoxWith(benchmark::State& state, int what) {
  TShownForm f;
  auto* list = f.Add<TListBox>();
  const Int64 n = state.range(0);
  list->Items()->BeginUpdate();
  for (Int64 i = 0; i < n; ++i) list->Items()->Add(Line(i));
  list->Items()->EndUpdate();
  f.Show(list);
  list->SetItemIndex(Integer(n / 2));
  WalkThereAndBack(state, list, what);
}

void BM_ListBoxDown(benchmark::State& state) { ListBoxWith(state, 0); }
void BM_ListBoxPageDown(benchmark::State& state) { ListBoxWith(state, 1); }
void BM_ListBoxRepaint(benchmark::State& state) { ListBoxWith(state, 2); }
BENCHMARK(BM_ListBoxDown)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_ListBoxPageDown)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_ListBoxRepaint)->Arg(1000)->Arg(1000000);

void BM_ComboBoxFill(benchmark::State& state) {
  const Int64 n = state.range(0);
  size_t heap = 0;
  for (auto _ : state) {
    TShownForm f;
    auto* combo = f.Add<TComboBox>();
    combo->SetAlign(alTop);
    const size_t before = HeapInUse();
    for (Int64 i = 0; i < n; ++i) combo->Items()->Add(Line(i));
    if (heap == 0) heap = HeapInUse() - before;
  }
  PerItem(state, n, heap);
}
BENCHMARK(BM_ComboBoxFill)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ComboBoxDown(benchmark::State& state) {
  TShownForm f;
  auto* combo = f.Add<TComboBox>();
  combo->SetAlign(alTop);
  combo->SetStyle(csDropDownList);
  const Int64 n = state.range(0);
  combo->Items()->BeginUpdate();
  for (Int64 i = 0; i < n; ++i) combo->Items()->Add(Line(i));
  combo->Items()->EndUpdate();
  f.Show(combo);
  combo->SetItemIndex(Integer(n / 2));
  Integer step = 0;
  for (auto _ : state) Key(step++ % 200 < 100 ? VK_DOWN : VK_UP);
  PerOp(state);
}
BENCHMARK(BM_ComboBoxDown)->Arg(1000)->Arg(1000000);

// ---------------------------------------------------------------------------
// Tree view

// Fills the view as the profiler fills its threads (one AddObject after
// another, no BeginUpdate), N siblings, or N nodes three to a parent with
// every parent expanded.
void FillTree(TTreeView* tree, Int64 n, bool nested) {
  TTreeNodes* items = tree->Items();
  if (!nested) {
    TTreeNode* first = nullptr;
    for (Int64 i = 0; i < n; ++i) {
      TTreeNode* node = items->AddObject(first, Line(i), reinterpret_cast<void*>(NativeInt(i)));
      if (!first) first = node;
    }
    return;
  }
  std::vector<TTreeNode*> nodes;
  nodes.reserve(size_t(n));
  for (Int64 i = 0; i < n; ++i) {
    TTreeNode* parent = i == 0 ? nullptr : nodes[size_t((i - 1) / 3)];
    nodes.push_back(items->AddChildObject(parent, Line(i), reinterpret_cast<void*>(NativeInt(i))));
    if (parent && !parent->Expanded()) parent->Expand(false);
  }
}

void TreeFill(benchmark::State& state, bool nested) {
  const Int64 n = state.range(0);
  size_t heap = 0;
  for (auto _ : state) {
    TShownForm f;
    auto* tree = f.Add<TTreeView>();
    f.Show(tree);
    const size_t before = HeapInUse();
    FillTree(tree, n, nested);
    Application->ProcessMessages();
    if (heap == 0) heap = HeapInUse() - before;
  }
  PerItem(state, n, heap);
}

void BM_TreeViewFillSiblings(benchmark::State& state) { TreeFill(state, false); }
void BM_TreeViewFillNested(benchmark::State& state) { TreeFill(state, true); }
BENCHMARK(BM_TreeViewFillSiblings)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewFillNested)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void TreeWith(benchmark::State& state, int what) {
  TShownForm f;
  auto* tree = f.Add<TTreeView>();
  const Int64 n = state.range(0);
  tree->Items()->BeginUpdate();
  FillTree(tree, n, true);
  tree->Items()->EndUpdate();
  f.Show(tree);
  tree->SetSelected(tree->VisibleNodes()[size_t(n / 2)]);
  Application->ProcessMessages();
  WalkThereAndBack(state, tree, what);
}

void BM_TreeViewDown(benchmark::State& state) { TreeWith(state, 0); }
void BM_TreeViewPageDown(benchmark::State& state) { TreeWith(state, 1); }
void BM_TreeViewRepaint(benchmark::State& state) { TreeWith(state, 2); }
BENCHMARK(BM_TreeViewDown)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_TreeViewPageDown)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_TreeViewRepaint)->Arg(1000)->Arg(1000000);

// ---------------------------------------------------------------------------
// Menu and page control

void BM_MenuFill(benchmark::State& state) {
  const Int64 n = state.range(0);
  size_t heap = 0;
  for (auto _ : state) {
    TShownForm f;
    auto* menu = new TPopupMenu(f.Form);
    const size_t before = HeapInUse();
    for (Int64 i = 0; i < n; ++i) {
      auto* item = new TMenuItem(menu);
      item->SetCaption(Line(i));
      menu->Items()->Add(item);
    }
    if (heap == 0) heap = HeapInUse() - before;
  }
  PerItem(state, n, heap);
}
BENCHMARK(BM_MenuFill)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A key pressed in a list box whose popup menu has N items: the menu is
// asked for a shortcut first.
void BM_MenuKeyThroughPopupMenu(benchmark::State& state) {
  TShownForm f;
  auto* list = f.Add<TListBox>();
  for (int i = 0; i < 100; ++i) list->Items()->Add(Line(i));
  auto* menu = new TPopupMenu(f.Form);
  const Int64 n = state.range(0);
  for (Int64 i = 0; i < n; ++i) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(Line(i));
    menu->Items()->Add(item);
  }
  menu->Items()->Items(Integer(n - 1))->SetShortCut(ShortCut(VK_F5, {ssCtrl}));
  list->SetPopupMenu(menu);
  f.Show(list);
  list->SetItemIndex(50);
  Integer step = 0;
  for (auto _ : state) Key(step++ % 2 ? VK_UP : VK_DOWN);
  PerOp(state);
}
BENCHMARK(BM_MenuKeyThroughPopupMenu)->Arg(1000)->Arg(50000);

void BM_PageControlFill(benchmark::State& state) {
  const Int64 n = state.range(0);
  size_t heap = 0;
  for (auto _ : state) {
    TShownForm f;
    auto* pages = f.Add<TPageControl>();
    f.Show(pages);
    const size_t before = HeapInUse();
    for (Int64 i = 0; i < n; ++i) {
      auto* sheet = new TTabSheet(f.Form);
      sheet->SetCaption(u"Strana " + rtl::IntToStr(Integer(i)));
      sheet->SetPageControl(pages);
    }
    Application->ProcessMessages();
    if (heap == 0) heap = HeapInUse() - before;
  }
  PerItem(state, n, heap);
}
BENCHMARK(BM_PageControlFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PageControlWith(benchmark::State& state, bool repaint) {
  TShownForm f;
  auto* pages = f.Add<TPageControl>();
  const Int64 n = state.range(0);
  for (Int64 i = 0; i < n; ++i) {
    auto* sheet = new TTabSheet(f.Form);
    sheet->SetCaption(u"Strana " + rtl::IntToStr(Integer(i)));
    sheet->SetPageControl(pages);
  }
  f.Show(pages);
  pages->SetActivePageIndex(Integer(n / 2));
  Application->ProcessMessages();
  for (auto _ : state) {
    if (repaint) {
      pages->Invalidate();
      pages->Update();
    } else {
      Key(VK_TAB, {ssCtrl});
    }
  }
  PerOp(state);
}

void BM_PageControlNextTab(benchmark::State& state) { PageControlWith(state, false); }
void BM_PageControlRepaint(benchmark::State& state) { PageControlWith(state, true); }
BENCHMARK(BM_PageControlNextTab)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PageControlRepaint)->Arg(1000)->Arg(100000);

// ---------------------------------------------------------------------------
// Text layout

void Layout(benchmark::State& state, bool oneWord) {
  TMeasureDevice device;
  TDeviceContext dc(&device);
  const Int64 n = state.range(0);
  String text;
  text.reserve(size_t(n));
  while (Int64(text.size()) < n) text += oneWord ? u"Parameter12" : u"Slovo a ďalšie ";
  text.resize(size_t(n));
  const Cardinal flags = oneWord ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_WORDBREAK;
  for (auto _ : state) benchmark::DoNotOptimize(LayoutText(*dc.FontInstance(), text, 300, flags));
  PerItem(state, n, 0);
}

void BM_TextLayoutLongLine(benchmark::State& state) { Layout(state, false); }
void BM_TextLayoutLongWord(benchmark::State& state) { Layout(state, true); }
BENCHMARK(BM_TextLayoutLongLine)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_TextLayoutLongWord)->Arg(1000)->Arg(1000000);

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
