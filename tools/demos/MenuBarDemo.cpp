// A form with a main menu shown as a menu bar:
//   menubar_demo [OUT.png]    draws the form headless into OUT.png (default
//                             menubar-demo.png) with the "Doklad" menu
//                             open, and the open menu into OUT-menu.png
//   menubar_demo --show [SECONDS]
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
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/uUnitList.h"
#include "DemoSupport.h"

using namespace vcl;

namespace {

TMenuItem* AddItem(TForm* form, TMenuItem* parent, const char16_t* caption, TShortCut shortCut = 0) {
  auto* item = new TMenuItem(form);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  parent->Add(item);
  return item;
}

TForm* BuildForm() {
  auto* form = new TForm;
  form->SetName(u"Doklady");
  form->SetCaption(u"Doklady");
  form->SetBounds(120, 120, 480, 260);
  auto* menu = new TMainMenu(form);
  menu->SetName(u"DokladyMenu");
  TMenuItem* file = AddItem(form, menu->Items(), u"Súbor");
  AddItem(form, file, u"Nový", ShortCut('N', {ssCtrl}));
  AddItem(form, file, u"Otvoriť...", ShortCut('O', {ssCtrl}));
  AddItem(form, file, u"-");
  AddItem(form, file, u"Koniec");
  TMenuItem* doc = AddItem(form, menu->Items(), u"Doklad");
  AddItem(form, doc, u"Zaúčtovať", ShortCut(Word(VK_F1 + 8), {}));
  AddItem(form, doc, u"Stornovať");
  TMenuItem* view = AddItem(form, doc, u"Zobrazenie");
  for (const char16_t* caption : {u"Zoznam", u"Detail"}) {
    TMenuItem* item = AddItem(form, view, caption);
    item->SetRadioItem(true);
  }
  view->Items(0)->SetChecked(true);
  AddItem(form, menu->Items(), u"Úpravy")->SetEnabled(false);
  AddItem(form, menu->Items(), u"Pomoc");
  form->SetMenu(menu);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetAlign(alClient);
  memo->Lines()->Add(u"Klient pod ponukou.");
  return form;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "menubar-demo.png";
  const bool show = first == "--show";
  return demo::Main("menubar_demo", [&] {
    zt::ZtInitializeUnits();
    if (show) {
      SetInteractiveCheck([] { return true; });
      TForm* form = BuildForm();
      demo::ShowFor(form, argc > 2 ? std::atoi(argv[2]) : 20);
      rtl::FreeObject(form);
    } else {
      demo::UseHeadless();
      SetInteractiveCheck([] { return true; });
      TForm* form = BuildForm();
      form->Show();
      Application->ProcessMessages();
      const std::string menuFile = demo::SiblingFile(first, "-menu");
      // The "Doklad" menu opened with its keys; the pictures are taken
      // while it is open.
      TScriptedResponder script;
      script.Expect(u"DokladyMenu").Key(u"Down");
      script.Expect(u"DokladyMenu").Do(u"pictures", [&](TCustomForm* window) {
        Application->ProcessMessages();
        SaveWindowToPng(form->Handle(), rtl::Utf8ToString(first));
        SaveWindowToPng(window->Handle(), rtl::Utf8ToString(menuFile));
      });
      script.Expect(u"DokladyMenu").Key(u"Esc");
      script.Install();
      TypeKey('D', {ssAlt});
      Application->ProcessMessages();
      script.Uninstall();
      std::printf("%s\n%s\n", first.c_str(), menuFile.c_str());
      rtl::FreeObject(form);
    }
    zt::ZtFinalizeUnits();
    return 0;
  });
}
