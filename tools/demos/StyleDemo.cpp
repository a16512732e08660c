// One form of standard controls drawn twice on the headless back-end: in the
// system look and in a style file's style (the framework's "Kestrix.vsf" by
// default), written as two PNG files:
//   build/style_demo OUT_FOLDER [STYLE_FILE]
// gives OUT_FOLDER/style-system.png and OUT_FOLDER/style-<name>.png.
#include <cstdio>
#include <string>

#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/uUnitList.h"

#ifndef PLAVEX_STYLE_FILE
#define PLAVEX_STYLE_FILE ""
#endif

using namespace vcl;

namespace {

TForm* BuildForm() {
  auto* form = new TForm;
  form->SetCaption(u"Styles");
  form->SetBounds(0, 0, 360, 230);
  auto place = [&](TControl* c, Integer x, Integer y, Integer w, Integer h) {
    c->SetBounds(x, y, w, h);
    c->SetParent(form);
  };
  auto* label = new TLabel(form);
  label->SetCaption(u"Názov účtu:");
  place(label, 12, 16, 80, 16);
  auto* edit = new TEdit(form);
  edit->SetText(u"Bežný účet 2024");
  place(edit, 100, 12, 230, 23);
  auto* disabledEdit = new TEdit(form);
  disabledEdit->SetText(u"Len na čítanie");
  disabledEdit->SetEnabled(false);
  place(disabledEdit, 100, 42, 230, 23);
  auto* combo = new TComboBox(form);
  combo->Items()->Add(u"UTF-8");
  combo->Items()->Add(u"Windows-1250");
  combo->SetItemIndex(1);
  place(combo, 100, 72, 230, 23);
  auto* check = new TCheckBox(form);
  check->SetCaption(u"Orezať nuly");
  check->SetChecked(true);
  place(check, 12, 108, 150, 19);
  auto* check2 = new TCheckBox(form);
  check2->SetCaption(u"Dátum zaúčtovania");
  place(check2, 12, 132, 150, 19);
  auto* check3 = new TCheckBox(form);
  check3->SetCaption(u"Nedostupné");
  check3->SetEnabled(false);
  place(check3, 180, 108, 150, 19);
  auto* ok = new TButton(form);
  ok->SetCaption(u"OK");
  ok->SetDefault(true);
  place(ok, 172, 160, 75, 25);
  auto* cancel = new TButton(form);
  cancel->SetCaption(u"Storno");
  place(cancel, 255, 160, 75, 25);
  auto* off = new TButton(form);
  off->SetCaption(u"Vypnuté");
  off->SetEnabled(false);
  place(off, 12, 160, 75, 25);
  return form;
}

bool Render(const std::string& file) {
  TForm* form = BuildForm();
  form->Show();
  Application->ProcessMessages();
  bool ok = false;
  try {
    ok = SaveWindowToPng(form->Handle(), rtl::S(file));
  } catch (...) {
    rtl::FreeObject(form);
    throw;
  }
  rtl::FreeObject(form);
  Application->ProcessMessages();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: style_demo OUT_FOLDER [STYLE_FILE]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string styleFile = argc > 2 ? argv[2] : PLAVEX_STYLE_FILE;
  zt::ZtInitializeUnits();
  int rc = 0;
  try {
    UseHeadlessBackend(DefaultHeadlessScreen(), true);
    if (!Render(folder + "/style-system.png")) rc = 1;
    TCustomStyleServices* style = TStyleManager::LoadFromFile(rtl::S(styleFile));
    TStyleManager::SetStyle(style);
    if (!Render(folder + "/style-" + rtl::StringToUtf8(rtl::LowerCase(style->Name())) + ".png")) rc = 1;
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "style_demo: %s\n", rtl::StringToUtf8(e.Message()).c_str());
    rc = 1;
  }
  zt::ZtFinalizeUnits();
  return rc;
}
