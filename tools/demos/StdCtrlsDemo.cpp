// A form with every standard control of the text-input and list kind:
//   stdctrls_demo [OUT.png]   draws the form headless into OUT.png (default
//                             stdctrls-demo.png) and its dropped combo list
//                             into OUT-list.png
//   stdctrls_demo --show [SECONDS]
//                             shows the form on the X11 display of DISPLAY
//                             (for a look under Xvfb), closing by itself
//                             after SECONDS (default 20) or when closed
// Not run by the tests.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/uUnitList.h"
#include "DemoSupport.h"

using namespace vcl;

namespace {

// Makes the form both owner and parent, so the control is freed with it and placed in its
// coordinates. A height of 0 keeps the control's own.
template <class C>
C* Add(TForm* form, const char16_t* name, Integer left, Integer top, Integer width, Integer height = 0) {
  auto* c = new C(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(left, top, width, height ? height : c->Height());
  return c;
}

// Paints one row of the "Accounts" list: the background first, then a coloured square, then the
// text. Each call paints the whole row, including the background, because the list leaves that to
// its handler.
struct TDemoDrawer {
  void Draw(TWinControl* control, Integer index, TRect rect, TOwnerDrawState state) {
    auto* list = static_cast<TListBox*>(control);
    TCanvas* c = list->Canvas();
    static const TColor colors[] = {clRed, clGreen, clBlue, clOlive, clPurple, clTeal};
    c->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : clWindow);
    c->FillRect(rect);
    // The six colours repeat: index 7 would give 7 % 6 = 1, green.
    c->Brush()->SetColor(colors[index % 6]);
    // With rows of 18 pixels this is a square of 14 by 14, and the text starts 6 pixels to its
    // right.
    c->FillRect(TRect(rect.Left + 2, rect.Top + 2, rect.Left + 16, rect.Bottom - 2));
    // A clear brush lets the text keep the background already filled; a solid one would paint the
    // square's colour behind the letters.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(state.Contains(odSelected) ? clHighlightText : clWindowText);
    c->TextOut(rect.Left + 22, rect.Top + 1, list->Items()->Strings(index));
  }
};

// The list holds a pointer to this object in its OnDrawItem, so it has to outlive the form.
TDemoDrawer gDrawer;

TForm* BuildForm() {
  auto* form = new TForm;
  form->SetName(u"Demo");
  form->SetCaption(u"Štandardné ovládacie prvky");
  form->SetBounds(100, 100, 560, 400);

  auto* nameLabel = Add<TLabel>(form, u"NameLabel", 12, 14, 80);
  nameLabel->SetCaption(u"&Meno:");
  auto* name = Add<TEdit>(form, u"Name", 110, 10, 160);
  name->SetText(u"Ján Novák");
  // The label's accelerator then moves the focus to the edit, which had to exist first.
  nameLabel->SetFocusControl(name);

  Add<TLabel>(form, u"PasswordLabel", 12, 42, 80)->SetCaption(u"&Heslo:");
  auto* password = Add<TEdit>(form, u"Password", 110, 38, 160);
  password->SetPasswordChar(u'*');
  password->SetText(u"tajne");

  Add<TLabel>(form, u"DateLabel", 12, 70, 80)->SetCaption(u"&Dátum:");
  auto* date = Add<TMaskEdit>(form, u"Date", 110, 66, 160);
  // The parts are the mask, 1 for keeping the separators in the text, and the character shown for
  // a blank. The text below gives only day and month, so the year is left to the blanks.
  date->SetEditMask(u"00/00/0000;1;_");
  date->SetText(u"24.12.");

  Add<TLabel>(form, u"HintLabel", 12, 98, 80)->SetCaption(u"Hľadať:");
  auto* hint = Add<TEdit>(form, u"Search", 110, 94, 160);
  hint->SetText(u"");
  // The hint is visible only while the edit is empty and without focus.
  hint->SetTextHint(u"zadajte text");

  auto* memo = Add<TMemo>(form, u"Notes", 12, 126, 258, 80);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  memo->SetText(u"Poznámka k platbe: úhrada faktúry za december, "
                u"splatná do konca mesiaca.\r\nDruhý riadok.\r\nTretí riadok.\r\nŠtvrtý riadok.");

  auto* bank = Add<TComboBox>(form, u"Bank", 290, 10, 250);
  // Allows only a choice from the list, so the selection is made by index, and only after the
  // items are in. The "City" box below keeps its default style and takes a text instead.
  bank->SetStyle(csDropDownList);
  for (const char16_t* s : {u"Všeobecná úverová banka", u"Slovenská sporiteľňa", u"Tatra banka",
                            u"Československá obchodná banka", u"Poštová banka"})
    bank->Items()->Add(s);
  bank->SetItemIndex(0);

  auto* city = Add<TComboBox>(form, u"City", 290, 38, 250);
  for (const char16_t* s : {u"Bratislava", u"Košice", u"Žilina"}) city->Items()->Add(s);
  city->SetText(u"Bratislava");

  auto* list = Add<TListBox>(form, u"Accounts", 290, 70, 250, 82);
  // Every row has the same height. At 18 pixels a list 82 high shows four rows and part of a
  // fifth, so the six accounts have to scroll.
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(18);
  list->OnDrawItem = rtl::MethodOf<&TDemoDrawer::Draw>(&gDrawer);
  // Comes before SetSelected, since two rows can be selected together only in a multi-select list.
  list->SetMultiSelect(true);
  for (const char16_t* s : {u"SK31 1200 0000 1987 4263 7541", u"SK89 0200 0000 0012 3456 7890",
                            u"SK12 1100 0000 0029 1234 5678", u"SK45 0900 0000 0051 2345 6789",
                            u"SK66 7500 0000 0040 1234 5678", u"SK77 6500 0000 0000 2012 3456"})
    list->Items()->Add(s);
  list->SetSelected(1, true);
  list->SetSelected(2, true);

  auto* plain = Add<TListBox>(form, u"Formats", 290, 160, 250, 46);
  for (const char16_t* s : {u"CSV", u"XML", u"ZIP", u"TXT", u"PDF"}) plain->Items()->Add(s);
  plain->SetItemIndex(1);

  auto* trim = Add<TCheckBox>(form, u"Trim", 12, 216, 180);
  trim->SetCaption(u"&Orezať nuly");
  trim->SetChecked(true);
  auto* own = Add<TCheckBox>(form, u"Own", 12, 238, 180);
  own->SetCaption(u"Rozpoznať &vlastný účet");
  auto* gray = Add<TCheckBox>(form, u"Booking", 12, 260, 180);
  // Allows the third state, set below, which is neither checked nor unchecked.
  gray->SetAllowGrayed(true);
  gray->SetCaption(u"Dátum &zaúčtovania");
  gray->SetState(cbGrayed);

  auto* domestic = Add<TRadioButton>(form, u"Domestic", 290, 216, 120);
  // Radio buttons with the same parent form one group, so checking one clears the other.
  domestic->SetCaption(u"&Tuzemská");
  domestic->SetChecked(true);
  auto* foreign = Add<TRadioButton>(form, u"Foreign", 290, 238, 120);
  foreign->SetCaption(u"&Zahraničná");

  auto* wrapped = Add<TLabel>(form, u"Info", 12, 290, 260);
  // The width of 260 from Add is what the text wraps at.
  wrapped->SetWordWrap(true);
  wrapped->SetCaption(u"Dlhší text, ktorý sa zalomí do viacerých riadkov podľa šírky návestia.");

  auto* ok = Add<TButton>(form, u"OK", 370, 330, 80);
  ok->SetCaption(u"OK");
  // Enter presses this button and Esc the one below, and each ends a modal showing with its own
  // result.
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Add<TButton>(form, u"Cancel", 460, 330, 80);
  cancel->SetCaption(u"Storno");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  // Given a height, unlike the other buttons, to make room for a wrapped caption.
  auto* wide = Add<TButton>(form, u"Wide", 290, 270, 120, 40);
  wide->SetWordWrap(true);
  wide->SetCaption(u"Tlačidlo s dlhým nápisom");
  return form;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "stdctrls-demo.png";
  const bool show = first == "--show";
  // The lambda may capture by reference because Main calls it before it returns. Exceptions from
  // either branch are reported there.
  return demo::Main("stdctrls_demo", [&] {
    zt::ZtInitializeUnits();
    if (show) {
      SetInteractiveCheck([] { return true; });
      TForm* form = BuildForm();
      demo::ShowFor(form, argc > 2 ? std::atoi(argv[2]) : 20);
      rtl::FreeObject(form);
    } else {
      // Comes before the form is built, so that no window is created on another back-end.
      demo::UseHeadless();
      TForm* form = BuildForm();
      form->Show();
      // What the window shows, as painted through the window kernel.
      demo::SavePng(form, first);
      // The bank list dropped down, as its own window.
      auto* bank = static_cast<TComboBox*>(form->FindComponent(u"Bank"));
      bank->SetFocus();
      // The list exists as a window of its own, so the form's picture does not include it. It
      // stays dropped until its picture has been written.
      bank->SetDroppedDown(true);
      // Paints the list at once instead of waiting for a paint message.
      UpdateWindow(bank->ListHandle());
      Application->ProcessMessages();
      const std::string listFile = demo::SiblingFile(first, "-list");
      SaveWindowToPng(bank->ListHandle(), rtl::Utf8ToString(listFile));
      bank->SetDroppedDown(false);
      std::printf("%s\n%s\n", first.c_str(), listFile.c_str());
      // The form goes before the units are finalized.
      rtl::FreeObject(form);
    }
    zt::ZtFinalizeUnits();
    return 0;
  });
}
