// One form with every standard control, in the platform's default look:
//   controls_demo --png OUT.png    draws it headless (and the hint window
//                                  as OUT-hint.png), no display needed
//   controls_demo [--seconds N]    shows it on the X11 display (DISPLAY),
//                                  closing by itself after N seconds
//   --page N                       starts on page N of the page control
//   --style FILE.vsf               in the style of a style file instead
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclButtons.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/uUnitList.h"
#include "DemoSupport.h"
#if __has_include("platform/vcl/VclMask.h")
#include "platform/vcl/VclMask.h"
// Set only where the mask edit header exists. The form fills its whole last page under this
// switch, memo and list box included, and leaves the page empty without it.
#define CONTROLS_DEMO_MORE_STD 1
#endif

using namespace vcl;

namespace {

// A list that scrolls with its window's own vertical bar.
class TDemoLines : public TCustomControl {
 public:
  // Takes its own window colour instead of the parent's. The bar is not set up here, because
  // UpdateBar needs a window handle and the final client height; Run calls it after Show.
  explicit TDemoLines(TComponent* owner) : TCustomControl(owner) {
    SetParentColor(false);
    SetColor(clWindow);
    SetBorderStyle(bsSingle);
  }
  // Tells the bar the range and page size and takes back the position it accepted. Callers may
  // therefore move fTop past either end and leave the correction to this method. With 25 rows
  // visible, the range 0 to 39 allows positions up to 39 - 25 + 1 = 15, so a wanted 20 comes back
  // as 15.
  void UpdateBar() {
    TScrollInfo info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = kLines - 1;
    // Counts whole rows only, and at least one, so that a very low window still has a page to
    // scroll by.
    info.nPage = UINT(std::max<Integer>(1, ClientHeight() / kLineHeight));
    info.nPos = fTop;
    fTop = SetScrollInfo(Handle(), SB_VERT, info, true);
  }
  void WndProc(TMessage& m) override {
    // Scroll messages are handled here completely and do not reach the base class; the others are
    // passed on.
    if (m.Msg == WM_VSCROLL) {
      TScrollInfo info;
      // SIF_ALL also fetches the page size and the tracking position, which the cases below use.
      info.fMask = SIF_ALL;
      GetScrollInfo(Handle(), SB_VERT, info);
      // The low word holds the scroll code. Codes without a case leave fTop alone but still lead
      // to a repaint.
      switch (Word(m.WParam)) {
        case SB_LINEUP: --fTop; break;
        case SB_LINEDOWN: ++fTop; break;
        case SB_PAGEUP: fTop -= Integer(info.nPage); break;
        case SB_PAGEDOWN: fTop += Integer(info.nPage); break;
        case SB_THUMBTRACK: fTop = info.nTrackPos; break;
        default: break;
      }
      // Has to come before the repaint, since fTop may be out of range until UpdateBar has
      // corrected it.
      UpdateBar();
      Invalidate();
      return;
    }
    TCustomControl::WndProc(m);
  }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clWindow);
    c->FillRect(ClientRect());
    c->Font()->SetColor(clWindowText);
    // Stops at the window's bottom or after the last line, whichever comes first, and includes a
    // row that is only partly visible. Numbers shown start at 1: with fTop = 15 the first row
    // reads 16.
    for (Integer i = 0; i * kLineHeight < ClientHeight() && fTop + i < kLines; ++i)
      c->TextOut(4, i * kLineHeight + 1, u"Položka " + rtl::IntToStr(fTop + i + 1));
  }

 private:
  static constexpr Integer kLines = 40;
  static constexpr Integer kLineHeight = 16;
  // Index of the topmost visible line, counted from 0.
  Integer fTop = 0;
};

// A 16 x 16 glyph of two cells (up, disabled): a small green arrow.
void MakeGlyph(TBitmap* glyph, TColor color) {
  // The caller's colour fills the first cell, gray the second. The arrow keeps clear of the edges,
  // so the corners stay fuchsia; the VCL takes the bottom left pixel as the transparent colour.
  glyph->SetSize(32, 16);
  TCanvas* c = glyph->Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect(0, 0, 32, 16));
  for (Integer cell = 0; cell < 2; ++cell) {
    c->Brush()->SetColor(cell == 0 ? color : clGray);
    c->Pen()->SetColor(cell == 0 ? clBlack : clGray);
    const Integer x = cell * 16;
    c->Polygon({{x + 3, 6}, {x + 9, 6}, {x + 9, 2}, {x + 14, 8}, {x + 9, 14}, {x + 9, 10}, {x + 3, 10}});
  }
}

template <class T>
T* Add(TWinControl* parent, const char16_t* name, Integer x, Integer y, Integer w, Integer h) {
  // The new control gets the parent's owner, or the parent itself if that has none. Within this
  // form the form thus owns the controls at every depth: it frees them, and its FindComponent
  // finds them by name, so names must be unique across all pages.
  auto* control = new T(parent->Owner() ? parent->Owner() : parent);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(x, y, w, h);
  return control;
}

class TDemoForm : public TForm {
 public:
  explicit TDemoForm(TComponent* owner = nullptr) : TForm(owner) {
    SetName(u"ControlsDemo");
    SetCaption(u"Štandardné ovládacie prvky");
    SetBounds(100, 60, 760, 520);
    SetColor(clBtnFace);

    // Top: a panel with speed buttons and a bevel line under it.
    auto* bar = new TPanel(this);
    // The VCL copies a new name into a caption that was not set otherwise, which is why the panels
    // below set theirs after the name, even if empty.
    bar->SetName(u"ToolPanel");
    bar->SetParent(this);
    bar->SetAlign(alTop);
    bar->SetHeight(34);
    bar->SetCaption(u"");
    const char16_t* names[] = {u"Nový", u"Otvoriť", u"Uložiť"};
    for (Integer i = 0; i < 3; ++i) {
      auto* b = Add<TSpeedButton>(bar, (String(u"Speed") + rtl::IntToStr(i)).c_str(), 6 + i * 74, 5, 72, 24);
      b->SetCaption(names[i]);
      MakeGlyph(b->Glyph(), i == 2 ? clBlue : clGreen);
      b->SetNumGlyphs(2);
      // A shared group other than 0 lets a button stay down and releases the others when one is
      // pressed.
      b->SetGroupIndex(1);
      b->SetFlat(i == 0);
    }
    // Looks for the name built in the loop, "Speed" and the index, so a change there has to be
    // made here too.
    static_cast<TSpeedButton*>(bar->FindChildControl(u"Speed1"))->SetDown(true);
    auto* flat = Add<TSpeedButton>(bar, u"FlatButton", 236, 5, 60, 24);
    flat->SetCaption(u"Plochý");
    flat->SetFlat(true);
    auto* off = Add<TSpeedButton>(bar, u"DisabledButton", 300, 5, 72, 24);
    off->SetCaption(u"Vypnutý");
    MakeGlyph(off->Glyph(), clRed);
    off->SetEnabled(false);

    // Bottom: a status panel with a progress bar.
    auto* status = new TPanel(this);
    status->SetName(u"StatusPanel");
    status->SetParent(this);
    status->SetAlign(alBottom);
    status->SetHeight(26);
    status->SetBevelOuter(bvLowered);
    status->SetAlignment(rtl::taLeftJustify);
    status->SetCaption(u"  Panel s textom vľavo");
    auto* progress = Add<TProgressBar>(status, u"Progress", 400, 5, 200, 16);
    progress->SetPosition(65);
    auto* smooth = Add<TProgressBar>(status, u"SmoothProgress", 610, 5, 130, 16);
    smooth->SetSmooth(true);
    smooth->SetPosition(40);

    // Left: a list with its own scroll bar, a splitter.
    auto* left = new TPanel(this);
    left->SetName(u"LeftPanel");
    left->SetParent(this);
    left->SetAlign(alLeft);
    left->SetWidth(150);
    left->SetBevelOuter(bvNone);
    // Leaves a 4 pixel margin round the list, which fills the rest of the panel.
    left->SetBorderWidth(4);
    left->SetCaption(u"");
    auto* lines = new TDemoLines(this);
    lines->SetName(u"Lines");
    lines->SetParent(left);
    lines->SetAlign(alClient);
    // Kept for Run, which sets up the scroll bar once the window exists.
    Lines = lines;
    auto* splitter = new TSplitter(this);
    splitter->SetName(u"Splitter");
    splitter->SetParent(this);
    // Splitters align left by default, and the VCL orders left-aligned controls by their left
    // edge: 151 puts this one after the panel of width 150.
    splitter->SetLeft(151);
    splitter->SetBeveled(true);

    // Right: the calendar.
    auto* right = new TPanel(this);
    right->SetName(u"RightPanel");
    right->SetParent(this);
    right->SetAlign(alRight);
    right->SetWidth(210);
    right->SetBevelOuter(bvNone);
    right->SetCaption(u"");
    auto* calendar = Add<TMonthCalendar>(right, u"Calendar", 6, 6, 196, 170);
    // Fixed dates make the month shown independent of the day the demo runs.
    calendar->SetToday(rtl::EncodeDate(2026, 12, 14));
    calendar->SetDate(rtl::EncodeDate(2026, 12, 18));
    calendar->SetWeekNumbers(true);
    calendar->SetAutoSize(true);
    // Sizes the calendar after the week numbers are on, so that their column is counted; the size
    // given to Add is only a start.
    calendar->AdjustSize();
    auto* image = Add<TImage>(right, u"Image", 6, 200, 96, 72);
    // In the VCL the first use of an empty image's canvas creates a bitmap of the control's size,
    // so the bounds must already be set.
    TCanvas* ic = image->Canvas();
    for (Integer y = 0; y < 72; ++y) {
      // One line per row makes the gradient, from RGB(40, 120, 230) at the top to RGB(182, 191,
      // 230) at y = 71. No component passes 255.
      ic->Pen()->SetColor(TColor(RGB(Byte(40 + y * 2), Byte(120 + y), 230)));
      ic->MoveTo(0, y);
      ic->LineTo(96, y);
    }
    ic->Brush()->SetColor(clYellow);
    ic->Pen()->SetColor(clOlive);
    ic->Ellipse(60, 8, 84, 32);
    ic->Brush()->SetColor(clGreen);
    ic->Pen()->SetColor(clGreen);
    ic->Polygon({{0, 72}, {30, 40}, {55, 60}, {75, 45}, {96, 72}});
    auto* frame = Add<TBevel>(right, u"ImageFrame", 108, 200, 96, 72);
    frame->SetShape(bsFrame);
    auto* vbar = Add<TScrollBar>(right, u"VertBar", 180, 290, 17, 110);
    vbar->SetKind(sbVertical);
    // Changing the kind swaps width and height in the VCL, which would leave the bar 110 wide and
    // 17 high, so the bounds are set again.
    vbar->SetBounds(180, 290, 17, 110);
    vbar->SetPageSize(20);
    vbar->SetPosition(30);

    // Centre: the page control.
    auto* pages = new TPageControl(this);
    pages->SetName(u"Pages");
    pages->SetParent(this);
    pages->SetAlign(alClient);
    // Must be set before the first NewSheet call, which reads it.
    Pages = pages;
    auto* basic = NewSheet(u"&Základné");
    auto* lists = NewSheet(u"&Zoznamy");
    auto* hidden = NewSheet(u"Skrytá");
    // The sheet keeps its place among the pages though its tab is hidden, so the next one has
    // index 3.
    hidden->SetTabVisible(false);
    auto* more = NewSheet(u"Ď&alšie");
    more->SetHighlighted(true);
    pages->SetActivePage(basic);

    // The first page: the standard controls with a label each.
    auto* label = Add<TLabel>(basic, u"NameLabel", 10, 12, 60, 16);
    label->SetCaption(u"&Meno:");
    auto* edit = Add<TEdit>(basic, u"NameEdit", 80, 10, 150, 21);
    edit->SetText(u"Ján Novák");
    // The label's accelerator, Alt+M, moves the focus to the edit.
    label->SetFocusControl(edit);
    auto* combo = Add<TComboBox>(basic, u"Kind", 80, 38, 150, 21);
    combo->Items()->Add(u"Tuzemská platba");
    combo->Items()->Add(u"Zahraničná platba");
    combo->SetItemIndex(0);
    auto* comboLabel = Add<TLabel>(basic, u"KindLabel", 10, 40, 60, 16);
    comboLabel->SetCaption(u"&Druh:");
    auto* check = Add<TCheckBox>(basic, u"Urgent", 80, 66, 150, 19);
    check->SetCaption(u"&Urgentná");
    check->SetChecked(true);
    auto* gray = Add<TCheckBox>(basic, u"Partial", 80, 86, 150, 19);
    gray->SetCaption(u"Čiastočne");
    // Lets clicks reach the third state too, not just the code below.
    gray->SetAllowGrayed(true);
    gray->SetState(cbGrayed);
    auto* radios = Add<TRadioGroup>(basic, u"Payment", 10, 112, 220, 96);
    radios->SetCaption(u"Spôsob úhrady");
    radios->Items()->Add(u"&Hotovosť");
    radios->Items()->Add(u"&Karta");
    radios->Items()->Add(u"&Prevod");
    // Selected after the items are added, since index 2 needs three of them.
    radios->SetItemIndex(2);
    auto* group = Add<TGroupBox>(basic, u"Amounts", 240, 10, 120, 120);
    group->SetCaption(u"Suma");
    auto* hbar = Add<TScrollBar>(group, u"AmountBar", 8, 24, 104, 17);
    hbar->SetPosition(40);
    auto* bevel = Add<TBevel>(group, u"Line", 8, 50, 104, 2);
    bevel->SetShape(bsTopLine);
    auto* ok = Add<TButton>(group, u"OK", 8, 60, 104, 25);
    ok->SetCaption(u"OK");
    // Enter presses this button; Escape presses the one below, which is marked as cancel.
    ok->SetDefault(true);
    auto* cancel = Add<TButton>(group, u"Cancel", 8, 88, 104, 25);
    cancel->SetCaption(u"Zrušiť");
    cancel->SetCancel(true);
    cancel->SetShowHint(true);
    // Run shows the same text in its hint window from a literal of its own, and finds the button
    // by the name "Cancel"; keep them in step.
    cancel->SetHint(u"Zatvorí formulár bez uloženia");
    auto* tabs = Add<TTabControl>(basic, u"Tabs", 240, 140, 120, 70);
    for (const char16_t* t : {u"Jan", u"Feb", u"Mar", u"Apr", u"Máj"}) tabs->Tabs()->Add(t);
    tabs->SetTabIndex(1);
    auto* lowered = Add<TPanel>(basic, u"Lowered", 10, 214, 350, 30);
    lowered->SetBevelOuter(bvLowered);
    lowered->SetBevelInner(bvRaised);
    lowered->SetCaption(u"Panel so zníženým a zvýšeným okrajom");

    // The second page: tabs in several rows.
    auto* many = Add<TTabControl>(lists, u"ManyTabs", 8, 8, 340, 120);
    many->SetMultiLine(true);
    for (Integer i = 1; i <= 11; ++i) many->Tabs()->Add(u"Účet " + rtl::IntToStr(i));
    many->SetTabIndex(3);
    auto* bottom = Add<TTabControl>(lists, u"BottomTabs", 8, 136, 340, 90);
    // These tabs stay in a single row, unlike the ones above, so those that do not fit have to be
    // scrolled to.
    bottom->SetTabPosition(tpBottom);
    for (Integer i = 1; i <= 12; ++i) bottom->Tabs()->Add(u"Strana " + rtl::IntToStr(i));
    bottom->SetTabIndex(0);

#ifdef CONTROLS_DEMO_MORE_STD
    // The last page: memo, list box, radio buttons and a masked edit.
    auto* memo = Add<TMemo>(more, u"Memo", 8, 8, 200, 110);
    memo->SetScrollBars(TScrollStyle::ssVertical);
    for (Integer i = 1; i <= 12; ++i) memo->Lines()->Add(u"Riadok poznámky " + rtl::IntToStr(i));
    auto* list = Add<TListBox>(more, u"List", 216, 8, 140, 110);
    for (Integer i = 1; i <= 20; ++i) list->Items()->Add(u"Banka " + rtl::IntToStr(i));
    list->SetItemIndex(2);
    // Both radio buttons sit directly on the sheet, so checking one clears the other.
    auto* radio1 = Add<TRadioButton>(more, u"Domestic", 8, 128, 150, 19);
    radio1->SetCaption(u"&Tuzemská");
    radio1->SetChecked(true);
    auto* radio2 = Add<TRadioButton>(more, u"Foreign", 8, 150, 150, 19);
    radio2->SetCaption(u"&Zahraničná");
    auto* mask = Add<TMaskEdit>(more, u"Iban", 216, 128, 140, 21);
    // Requires two letters and 22 digits. The 1 keeps the spaces in the text, 29 characters in
    // all, and the underscore marks places still empty.
    mask->SetEditMask(u"LL00 0000 0000 0000 0000 0000;1;_");
#else
    (void)more;
#endif
  }

  TTabSheet* NewSheet(const char16_t* caption) {
    auto* sheet = new TTabSheet(this);
    // The count is read before the sheet joins the page control, so the names run from Sheet0 to
    // Sheet3 in order of creation.
    sheet->SetName(u"Sheet" + rtl::IntToStr(Pages->PageCount()));
    sheet->SetCaption(caption);
    sheet->SetPageControl(Pages);
    return sheet;
  }

  // Both are set in the constructor and point to controls the form owns, so they must not be freed
  // separately or used after the form.
  TPageControl* Pages = nullptr;
  TDemoLines* Lines = nullptr;
};

// Returns 0 on success, 2 for wrong arguments, and 1 if the style cannot be loaded, the display
// cannot be used or the form's picture is not saved.
int Run(int argc, char** argv) {
  std::string png;
  int seconds = 0;
  int page = 0;
  std::string style;
  for (int i = 1; i < argc; ++i) {
    // An option counts only with a value after it; a lone "--png" at the end falls through to the
    // usage text. Numbers that cannot be read become 0.
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--page") && i + 1 < argc) page = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--style") && i + 1 < argc) style = argv[++i];
    else {
      std::fprintf(stderr, "usage: controls_demo [--png OUT.png] [--seconds N] [--page N] [--style FILE.vsf]\n");
      return 2;
    }
  }
  zt::ZtInitializeUnits();
  if (!style.empty()) {
    try {
      // Done before the form is created, so its controls are built and painted in the style from
      // the start.
      TStyleManager::SetStyle(TStyleManager::LoadFromFile(rtl::Utf8ToString(style)));
    } catch (const rtl::Exception& e) {
      std::fprintf(stderr, "controls_demo: %s\n", rtl::StringToUtf8(e.Message()).c_str());
      return 1;
    }
  }
  if (!png.empty()) {
    // The backend is chosen before the first window is created; "--png" wins, and "--seconds" then
    // has no effect.
    demo::UseHeadless();
  } else if (!demo::UseDisplay()) {
    return 1;
  }
  auto* form = rtl::NewObject<TDemoForm>(nullptr);
  // Counted from 0 and including the hidden sheet, so 3 selects the last page.
  form->Pages->SetActivePageIndex(page);
  form->Show();
  // Comes after Show, when the list has its handle and its aligned height.
  form->Lines->UpdateBar();
  // Delivers the waiting paint messages, so there is something to save below.
  Application->ProcessMessages();
  int result = 0;
  if (!png.empty()) {
    if (!demo::SavePng(form, png)) {
      std::fprintf(stderr, "nothing painted\n");
      // The failure is only remembered: the hint is still drawn, and both objects are still freed.
      result = 1;
    }
    // The hint window of the Cancel button, as it shows under the mouse.
    auto* hint = rtl::NewObject<THintWindow>(nullptr);
    TControl* cancel = form->FindComponent(u"Cancel") ? static_cast<TControl*>(form->FindComponent(u"Cancel")) : nullptr;
    // The button is 25 high, so y = 30 puts the hint 5 pixels below it. The fixed point serves
    // only if no such component is found.
    const TPoint at = cancel ? cancel->ClientToScreen(TPoint(10, 30)) : TPoint(300, 300);
    TRect r = hint->CalcHintRect(300, u"Zatvorí formulár bez uloženia");
    // The calculated rectangle gives the size for a text at most 300 wide; the offset then moves
    // it to the button.
    r.Offset(at.X, at.Y);
    hint->ActivateHint(r, u"Zatvorí formulár bez uloženia");
    // The hint window needs its own round of messages to be painted before it is saved.
    Application->ProcessMessages();
    SaveWindowToPng(hint->Handle(), rtl::Utf8ToString(demo::SiblingFile(png, "-hint")));
    rtl::FreeObject(hint);
  } else {
    demo::ShowModalFor(form, seconds);
  }
  // The form was created without an owner, so it is freed here, together with the controls it
  // owns.
  rtl::FreeObject(form);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  return demo::Main("controls_demo", [&] { return Run(argc, argv); });
}
