// A full repaint of a 1000 x 720 form with its children (a tool bar of
// buttons, 48 labelled edits, check boxes, a list box, a memo, a combo box
// and a status panel): headless with pixels, and on an X11 display (an
// Xvfb server of the benchmark's own) with and without the shared-memory
// extension. Each iteration invalidates everything and lets the message
// pump paint it, then waits until the server has taken the pixels (one
// round trip, on every back-end alike: a read of one screen pixel).
//
// Three ways to repaint: "Pump" as the message loop does it (WM_PAINT per
// window, the pixels handed over at the end of the turn), "Update" as
// RedrawWindow with RDW_UPDATENOW does it (one hand-over at its end), and
// "PerWindow" with an UpdateWindow of each window, which hands over each
// window's pixels on its own (what every repaint cost before the pixels
// were gathered per turn). Without Xvfb the X11 cases are skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchXvfb.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXcb.h"
#include "zt/zrl/uUnitList.h"

namespace {

using namespace vcl;
using plavex_bench::TServer;

TForm* MakeForm() {
  auto* form = new TForm;
  form->SetCaption(u"Príkazy na úhradu");
  form->SetBounds(20, 20, 1000, 720);
  auto* bar = new TPanel(form);
  bar->SetParent(form);
  bar->SetAlign(alTop);
  bar->SetHeight(40);
  for (Integer i = 0; i < 10; ++i) {
    auto* b = new TButton(form);
    b->SetParent(bar);
    b->SetBounds(8 + i * 82, 8, 75, 25);
    b->SetCaption(rtl::Format(u"Akcia %d", {i + 1}));
  }
  for (Integer i = 0; i < 48; ++i) {
    const Integer col = i % 4, row = i / 4;
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(10 + col * 240, 52 + row * 30, 80, 16);
    label->SetCaption(rtl::Format(u"Pole č. %d", {i + 1}));
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(95 + col * 240, 50 + row * 30, 135, 22);
    edit->SetText(rtl::Format(u"SK31 1200 0000 1987 %.4d", {i * 37}));
  }
  for (Integer i = 0; i < 6; ++i) {
    auto* check = new TCheckBox(form);
    check->SetParent(form);
    check->SetBounds(10 + i * 160, 420, 150, 20);
    check->SetCaption(rtl::Format(u"Voľba %d", {i + 1}));
    check->SetChecked(i % 2 == 0);
  }
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 450, 300, 220);
  for (Integer i = 0; i < 60; ++i) list->Items()->Add(rtl::Format(u"Platba %d – 1 250,%.2d €", {i + 1, i}));
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(320, 450, 400, 220);
  for (Integer i = 0; i < 30; ++i) memo->Lines()->Add(rtl::Format(u"Riadok poznámky %d k príkazu", {i + 1}));
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(730, 450, 250, 24);
  for (const char16_t* s : {u"Tatra banka", u"Slovenská sporiteľňa", u"VÚB", u"ČSOB"}) combo->Items()->Add(s);
  combo->SetItemIndex(1);
  auto* status = new TPanel(form);
  status->SetParent(form);
  status->SetAlign(alBottom);
  status->SetHeight(24);
  status->SetCaption(u"Pripravené");
  return form;
}

enum class TBackend { Headless, X11, X11WithoutShm };
enum class TWay { Pump, Update, PerWindow };

// Every window under `wnd`, parents before their children.
void UpdateEach(HWND wnd) {
  UpdateWindow(wnd);
  for (HWND child : GetChildWindows(wnd)) UpdateEach(child);
}

void Repaint(benchmark::State& state, TBackend kind, TWay way) {
  std::unique_ptr<TServer> server;
  const std::function<bool()> interactive = InteractiveCheck();
  if (kind == TBackend::Headless) {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
  } else {
    server = std::make_unique<TServer>(kind == TBackend::X11WithoutShm ? std::vector<std::string>{"-extension", "MIT-SHM"}
                                                                       : std::vector<std::string>{});
    if (server->Display.empty()) {
      state.SkipWithError("Xvfb is not installed or did not start");
      return;
    }
    SetInteractiveCheck([] { return true; });
    SetWindowBackend(NewX11Backend(rtl::Utf8ToString(server->Display)));
    state.counters["shm"] = X11BackendSharesPixels(WindowBackend()) ? 1 : 0;
  }
  TForm* form = MakeForm();
  form->Show();
  Application->ProcessMessagesUntil([&] { return !HasPendingMessages(); }, 5000);
  std::vector<std::uint32_t> pixel;
  const TPoint corner = form->ClientToScreen(TPoint(5, 5));
  for (auto _ : state) {
    switch (way) {
      case TWay::Pump:
        RedrawWindow(form->Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Application->ProcessMessages();
        break;
      case TWay::Update:
        RedrawWindow(form->Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        break;
      case TWay::PerWindow:
        RedrawWindow(form->Handle(), nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        UpdateEach(form->Handle());
        break;
    }
    // The server has taken the pixels once it answers.
    WindowBackend().ReadScreen(rtl::Bounds(corner.X, corner.Y, 1, 1), pixel);
  }
  rtl::FreeObject(form);
  Application->ProcessMessages();
  UseHeadlessBackend();
  SetInteractiveCheck(interactive);
}

#define PLAVEX_REPAINT(backend, way)                                                                    \
  void BM_Repaint##backend##way(benchmark::State& state) { Repaint(state, TBackend::backend, TWay::way); } \
  BENCHMARK(BM_Repaint##backend##way)->Unit(benchmark::kMillisecond)->MinTime(2.0);
PLAVEX_REPAINT(Headless, Pump)
PLAVEX_REPAINT(X11, Pump)
PLAVEX_REPAINT(X11WithoutShm, Pump)
PLAVEX_REPAINT(Headless, Update)
PLAVEX_REPAINT(X11, Update)
PLAVEX_REPAINT(X11WithoutShm, Update)
PLAVEX_REPAINT(Headless, PerWindow)
PLAVEX_REPAINT(X11, PerWindow)
PLAVEX_REPAINT(X11WithoutShm, PerWindow)
#undef PLAVEX_REPAINT

}  // namespace

int main(int argc, char** argv) { return plavex_bench::RunWithUnits(argc, argv); }
